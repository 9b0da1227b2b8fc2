/*
 * Runs a level from its JSON file to the state change that ends it. LoadDataMap reads the file,
 * checks it against the level rules and copies it into data; LoadWave then starts the LoadMap1
 * sequence, which starts the wave's spawners and last of all the watcher, CheckTurn. Once the
 * field is empty, the watcher raises currentWave and calls LoadWave again, or ends the level. The
 * sequences meet in shared state: infoMap points at the current wave inside data, and isDone says
 * that something of the wave has appeared. Spawners wait out their delays, so what they read after
 * a wait may belong to a later wave.
 */
#include "game/levels/LoadMap.h"

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>

#include "engine/assets/AssetStore.h"
#include "engine/core/Log.h"
#include "engine/core/Messages.h"
#include "engine/core/Random.h"
#include "engine/prefs/PrefStore.h"
#include "engine/render/SpriteView.h"
#include "game/core/EventDispatcher.h"
#include "game/core/GameManager.h"
#include "game/core/PrefKeys.h"
#include "game/enemies/EnemyManager.h"
#include "game/gameplay/GamePlay.h"
#include "game/gameplay/GamePlayManager.h"
#include "game/levels/LevelJson.h"
#include "game/levels/LevelMessages.h"
#include "game/levels/LevelRules.h"
#include "game/levels/WaypointManager.h"
#include "game/player/PlayerController.h"

namespace game {

using engine::Node;
using engine::Vec3;

namespace {

// The bought bonuses granted at level start, in this order: the bonus (its name is the preference key) and
// the weapon it drops (None: rockets).
constexpr std::pair<TypeBonus, TypeBullet> kBonusTable[] = {
    {TypeBonus::Bullet1, TypeBullet::Bullet1},     {TypeBonus::Bullet2, TypeBullet::Bullet2},
    {TypeBonus::Bullet3, TypeBullet::Bullet3},     {TypeBonus::Bullet5, TypeBullet::BulletLaser},
    {TypeBonus::Bullet6, TypeBullet::Bullet4},     {TypeBonus::Bullet7, TypeBullet::Bullet5},
    {TypeBonus::BulletAll, TypeBullet::BulletAll}, {TypeBonus::Upgrade, TypeBullet::Power},
    {TypeBonus::Rocket, TypeBullet::None},
};

// Cuts blanks from both ends. The lambda takes unsigned char because isspace is undefined for
// negative char values. A string of blanks is emptied by the first erase, and the second then has
// nothing to remove.
std::string Trim(std::string s) {
    auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    s.erase(s.begin(), std::find_if_not(s.begin(), s.end(), blank));
    s.erase(std::find_if_not(s.rbegin(), s.rend(), blank).base(), s.end());
    return s;
}

// Whether the path a wave names can be followed, as the path follower will look it up.
std::string LoadablePath(std::string_view name) {
    if (name.empty()) return "empty name";
    const std::string logical = "Paths/" + std::string(name);
    if (!engine::Assets::Exists(logical)) return "no such path (" + logical + ".json)";
    if (!engine::Assets::Load<PathData>(logical, ReadPathData)) return logical + ".json is broken";
    return {};
}

// May be nullptr, so callers test the result before using it.
GamePlayManager* Session() {
    return GamePlayManager::Instance;
}

// The boss component of a node (the one that takes the boss's Init), or nullptr.
engine::Component* BossOf(const Node& n) {
    // The components are held by their base type, so the cast finds the one that implements
    // BossInitReceiver; one already marked destroyed is passed over.
    for (const auto& c : n.components())
        if (dynamic_cast<BossInitReceiver*>(c.get()) && !c->IsDestroyed()) return c.get();
    return nullptr;
}

}  // namespace

LoadMap::~LoadMap() {
    // The running wave lives in this loader's data.
    if (infoMap && !data.lsInfo.empty() && infoMap >= data.lsInfo.data() &&
        infoMap < data.lsInfo.data() + data.lsInfo.size()) {
        // Cleared only when it points into this loader's own waves; a pointer into another
        // loader's data is left alone.
        infoMap = nullptr;
    }
}

// ---- Level start, waves, end
// ----------------------------------------------------------------------------------

void LoadMap::Init() {
    PickBackground();
    if (GamePlay::Instance) trnThienThach = GamePlay::Instance->trnThienThach;
    clsBoss = nullptr;
    idBoss = -1;
    if (!engine::Prefs::HasKey(prefkeys::kMap)) engine::Prefs::SetInt(prefkeys::kMap, 1);
    idMap = GameManager::Instance ? GameManager::Instance->level : 1;
    countWave = 1;
    currentWave = 1;
    isDone = false;
    // The sway starts with the limits held now. FitSway changes them once a wave begins, and the
    // next leg picks them up.
    Move(true);
    if (!LoadDataMap()) return;  // back at the level select; the bought bonuses wait for a level that starts
    GamePlayManager::state = StateGame::PLAY;
    if (EnemyManager::Instance) {
        EnemyManager::Instance->ReserveDrops();
        EnemyManager::Instance->StartDives();
    }
    // Comes after the load has succeeded because it sets the saved stocks to zero.
    InitBonus();
}

LevelTemplates LoadMap::Templates() const {
    const EnemyManager* director = EnemyManager::Instance;
    // Without an enemy director no missile can be launched, so the rules treat missiles as
    // unavailable.
    return LevelTemplates::Of(arrEnemy, arrThienThach, arrBoss, director && director->CanLaunchMissiles());
}

std::string LoadMap::LevelLogical(int level) {
    return "Maps/Map" + std::to_string(level);
}

std::string LoadMap::MissingLevel(int level) {
    const std::string logical = LevelLogical(level);
    return engine::Assets::Exists(logical) ? std::string() : logical + ".json not found";
}

void LoadMap::PickBackground() {
    if (!trnBg || matsBg.empty()) return;
    // Picked once, outside the loop, so that the background quads all get the same material.
    const engine::MaterialRef& mat =
        matsBg[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(matsBg.size())))];
    for (const auto& child : trnBg->children())
        if (auto* quad = child->GetComponent<engine::QuadView>()) quad->material = mat;
}

// Returns true only when the level is in data and its first wave is started. A missing, unreadable
// or rule-breaking file goes through LeaveLevel and leaves data as it was. Callers set idMap and
// currentWave beforehand, since LoadWave at the end relies on them.
bool LoadMap::LoadDataMap() {
    const std::string logical = LevelLogical(idMap);
    infoMap = nullptr;  // it points into the data about to be replaced
    // Template problems are logged once per level load, so the record starts empty here.
    missingTemplates_.clear();
    if (const std::string why = MissingLevel(idMap); !why.empty()) {
        LeaveLevel("level " + std::to_string(idMap) + ": " + why);
        return false;
    }
    // The store reports a broken file (with the field) the first time only and remembers the failure; later
    // attempts get the same report from here, so every attempt says why once.
    int reported = 0;
    // Counts the errors logged while the store loads the file; zero after a failed load means the
    // store kept quiet and the reason has to be found below.
    const int listener = engine::Log::Subscribe(
        [&reported](const engine::LogEntry& e) { reported += e.type == engine::LogType::Error; });
    const MapData* loaded =
        engine::Assets::Load<MapData>(logical, [](const nlohmann::json& j, MapData& out, std::string& error) {
            if (ReadMapData(j, out, error)) return true;
            error = LevelReaderMessage(error);
            return false;
        });
    engine::Log::Unsubscribe(listener);
    // Dereferencing the resolved path relies on the MissingLevel check above.
    const std::string file = engine::Assets::Display(*engine::Assets::Resolve(logical, ".json"));
    if (!loaded) {
        std::string why;
        nlohmann::json j;
        // Reads the file a second time only to get the reason: ParseFile fills it for bad JSON,
        // ReadMapData for a bad field. The scratch level is thrown away.
        if (leveljson::ParseFile(*engine::Assets::Resolve(logical, ".json"), j, why)) {
            MapData scratch;
            ReadMapData(j, scratch, why);
        }
        // An empty message tells LeaveLevel that the error is already in the log, so it changes
        // the scene without a second report.
        LeaveLevel(reported > 0 ? std::string() : file + ": " + LevelReaderMessage(why));
        return false;
    }
    if (const std::string broken = RulesMessage(*loaded, file); !broken.empty()) {
        LeaveLevel(broken);
        return false;
    }
    // The loader plays its own copy. infoMap points into it, so forgetting the stored level in
    // TakeChangedLevel does not disturb a running wave.
    data = *loaded;
    if (goPet) goPet->SetActive(data.pet);
    countWave = static_cast<int>(data.lsInfo.size());
    // -1 means no boss; CheckTurn decides by it how the last wave ends.
    idBoss = data.haveBoss ? static_cast<int>(data.typeBoss) : -1;
    LoadWave();
    return true;
}

std::string LoadMap::RulesMessage(const MapData& level, const std::string& file) const {
    const std::vector<LevelProblem> problems = CheckLevelRules(level, Templates(), LoadablePath);
    if (problems.empty()) return {};
    // One message: the first problem; the validator lists the others.
    std::string more;
    // With three problems the text is the first one followed by "(and 2 more; levelcheck lists
    // them)".
    if (problems.size() > 1)
        more = " (and " + std::to_string(problems.size() - 1) + " more; levelcheck lists them)";
    return problems.front().Text(file) + more;
}

// Accepts an edited level file only if it exists, parses and keeps the rules; otherwise it logs
// why and returns false. The level being played is not touched either way.
bool LoadMap::TakeChangedLevel(int level) {
    const std::string logical = LevelLogical(level);
    const auto path = engine::Assets::Resolve(logical, ".json");
    const std::string keeps = "; the old level stays in use";
    if (!path) {
        engine::Log::Error("level " + std::to_string(level) + ": " + logical + ".json is gone" + keeps);
        return false;
    }
    // Read beside the store, so a bad edit leaves the remembered level as it was.
    const std::string file = engine::Assets::Display(*path);
    nlohmann::json j;
    std::string why;
    MapData fresh;
    // The fields are read only if the parse succeeded, so the reason comes from whichever step
    // failed first.
    if (!leveljson::ParseFile(*path, j, why) || !ReadMapData(j, fresh, why)) {
        engine::Log::Error(file + ": " + LevelReaderMessage(why) + keeps);
        return false;
    }
    if (const std::string broken = RulesMessage(fresh, file); !broken.empty()) {
        engine::Log::Error(broken + keeps);
        return false;
    }
    // Reached only by a level that passed the checks; dropping the remembered one makes the next
    // load read the new file.
    engine::Assets::Forget(logical);
    return true;
}

void LoadMap::LeaveLevel(const std::string& message) {
    if (!message.empty()) engine::Log::Error(message + "; back to the level select");
    if (GameManager::Instance) GameManager::Instance->ChangeState(Scene::SELECTLEVEL);
}

void LoadMap::LoadWave() {
    // currentWave counts from 1. In a level of 5 waves without a boss, the watcher raises it to 6
    // after the last wave, and the call ends in NEXTLEVEL.
    if (currentWave <= countWave) {
        StartSequence(LoadMap1());
    } else if (data.haveBoss) {
        LoadBoss();
    } else if (GamePlayManager* s = Session()) {
        s->ChangeState(StateGame::NEXTLEVEL);
    }
}

void LoadMap::CheckWave() {
    // At most one watcher may run: two would both see the field empty and raise currentWave twice
    // for one wave.
    StopSequence(checkTurn_);
    checkTurn_ = StartSequence(CheckTurn());
}

bool LoadMap::AnyWaveObjectActive() const {
    // Enemies, ships and bosses live under this node, meteors under trnThienThach, so both have to
    // be empty.
    if (node().AnyActiveInChildren<CountsForWave>()) return true;
    return trnThienThach && trnThienThach->AnyActiveInChildren<CountsForWave>();
}

engine::Sequence LoadMap::CheckTurn() {
    // Without this wait the empty field before the first spawn would count as a cleared wave.
    // isDone turns true with the first arrival, not the last: if an enemy with Delay 0 dies while
    // another still waits out a Delay of 10, the wave ends, and the late one appears in the next.
    co_await engine::WaitUntil([] { return isDone.get(); });
    co_await engine::WaitUntil([this] { return !AnyWaveObjectActive(); });
    // Taken by waves of a level without a boss and by waves before the last of a level with one.
    // With a boss and countWave 5, waves 1 to 4 go through here, and wave 5, where the boss
    // appears, falls through to the ending below.
    if (idBoss == -1 || countWave != currentWave) {
        // A pause or a dead ship holds the next wave back here until play resumes.
        co_await engine::WaitUntil([] { return GamePlayManager::state == StateGame::PLAY; });
        ++currentWave;
        if (idBoss == -1 || currentWave <= countWave) LoadWave();
        co_return;
    }
    GamePlayManager* s = Session();
    // An empty field is no win if the ship died too; currentWave then stays where it is.
    if (PlayerController::isDie) {
        if (s) s->ChangeState(StateGame::GAMEOVER);
    } else {
        if (s) s->ChangeState(StateGame::NEXTLEVEL);
        ++currentWave;
    }
}

// Does nothing while waves before the last remain.
void LoadMap::NextMap() {
    if (currentWave < countWave) return;
    // Stops the old level's spawners and watcher before LoadDataMap replaces the data they read.
    // Done afterwards, it would also stop the new level's first wave.
    StopAllSequences();
    CancelInvoke();
    ++idMap;
    currentWave = 1;
    LoadDataMap();
}

void LoadMap::ResetData() {
    if (GamePlayManager* s = Session()) {
        s->SetBullet(-s->bullet);
        s->typeBullet = TypeBullet::Bullet1;
        EventDispatcher::Instance().PostEvent(EventID::Disable);
        s->SetDefault();
    }
    if (goPet) goPet->SetActive(false);
    // Ends waiting spawners and the watcher, so nothing more appears and no wave follows by
    // itself.
    StopAllSequences();
}

// Finds the leftmost and rightmost x of the wave's grid slots and narrows the sway so that both
// stay inside the field. With disMove 1, an edge of 3 and birds from -2.5 to 2, the left limit is
// max(-1, -0.5) = -0.5 and the right one min(1, 1) = 1.
void LoadMap::FitSway(const InfoMap& wave) {
    float lo = 0, hi = 0;
    bool any = false;
    for (const GroupEnemy& g : wave.Grid.value_or(std::vector<GroupEnemy>{}))
        for (const InfoEnemy& e : g.listEnemy) {
            const float x = GridToVector(static_cast<float>(e.dx), static_cast<float>(e.dy), kGridSpacing).x;
            // The first bird sets both ends. Starting from 0 would measure a formation that lies
            // wholly on one side as if it reached the middle.
            lo = any ? std::min(lo, x) : x;
            hi = any ? std::max(hi, x) : x;
            any = true;
        }
    swayLeft_ = -disMove;
    swayRight_ = disMove;
    // The same test by which LoadMap1 chooses the grid spawner; meteor and path waves keep the
    // full sway.
    const bool gridWave = wave.idThienThach == -1 && !wave.namePath.empty() && wave.namePath[0].empty();
    if (!any || !gridWave) return;
    // The sway never carries the outermost bird past the edge of the field.
    const float edge = kFieldHalfWidth - kBirdHalfWidth;
    swayLeft_ = std::max(swayLeft_, -edge - lo);
    swayRight_ = std::min(swayRight_, edge - hi);
    // A formation wider than the field makes the limits cross, and it then rests at their
    // midpoint. With disMove 1, an edge of 3 and birds from -4 to 3.5, the limits are 1 and -0.5;
    // both become 0.25, and the birds stick out equally, at -3.75 and 3.75.
    if (swayLeft_ > swayRight_) swayLeft_ = swayRight_ = (swayLeft_ + swayRight_) / 2;
}

// Moves the node to one limit in three seconds and then calls itself for the other side, without
// end. The old tween is killed first so that two never pull on the same x. Limits are read at the
// start of a leg.
void LoadMap::Move(bool left) {
    sway_.Kill();
    sway_ = engine::Tweens::MoveX(node(), left ? swayLeft_ : swayRight_, 3.0f)
                .SetEase(engine::Ease::OutQuad)
                .OnComplete([this, left] { Move(!left); });
}

// ---- Spawners
// --------------------------------------------------------------------------------------------------

engine::Sequence LoadMap::LoadMap1() {
    // Needs currentWave between 1 and countWave, which LoadWave checks before starting this
    // sequence.
    infoMap = &data.lsInfo[static_cast<std::size_t>(currentWave - 1)];
    // The wave as it starts; the spawners read the live infoMap again where the rules say so.
    const InfoMap wave = *infoMap;
    distance = wave.Distance;
    isDone = false;
    if (GamePlay* gp = GamePlay::Instance) {
        if (!wave.posUnSafe.empty()) gp->SetUnSafe(wave.posUnSafe);
        if (!wave.posSafe.empty()) gp->SetSafe(wave.posSafe);
        gp->SetInfoWave(wave.TextWave.value_or(""), currentWave);
    }
    const std::vector<GroupEnemy> groups = wave.Grid.value_or(std::vector<GroupEnemy>{});
    // Drawn once for the whole wave, so that its spawners compare their ordinals with the same
    // list.
    const std::vector<int> bonus = InitBonus(wave.Count);
    width = wave.Width;
    FitSway(wave);

    co_await engine::Wait(2.0f);

    if (data.haveBoss && countWave == currentWave) {
        // During the wait a late spawner of the wave before may have set isDone again, which would
        // let the watcher pass before the boss is there. The last wave of a boss level spawns the
        // boss alone; its groups and ships are not used.
        isDone = false;
        LoadBoss();
    } else if (wave.idThienThach != -1) {
        // Ordinals start at 1 and run on across the groups, so they number the enemies of the wave
        // and not those of one group.
        int ordinal = 0;
        for (const GroupEnemy& g : groups)
            for (const InfoEnemy& e : g.listEnemy) StartSequence(LoadThienThach(e, bonus, ++ordinal));
    } else if (wave.namePath[0].empty()) {
        int ordinal = 0;
        for (const GroupEnemy& g : groups)
            for (const InfoEnemy& e : g.listEnemy) StartSequence(LoadEnemy(e, ++ordinal, bonus));
    } else {
        int ordinal = 0;
        for (const GroupEnemy& g : groups) {
            for (const InfoEnemy& e : g.listEnemy) {
                // Counted before the template test, so an enemy that cannot be built does not
                // shift the ordinals of those after it.
                ++ordinal;
                Node* tmpl = Template(arrEnemy, "arrEnemy", e.Type);
                if (!tmpl) continue;
                Node& inst = GetInstance(node(), *tmpl);
                // A reused instance may still carry the bonus of its last life; it is cleared
                // before ApplyBonus may set a new one.
                engine::Send(inst, &SetBonusReceiver::SetBonus, TypeBullet::None);
                if (inst.parent() != &node()) inst.SetParent(&node());
                inst.SetLocalScale(0.0f);
                ApplyBonus(inst, ordinal, bonus);
                // Enemies with an Arrow other than -1 take the second path if the wave names one;
                // the others take the first. namePath must hold two entries here.
                const std::string& name =
                    !wave.namePath[1].empty() && e.Arrow != -1 ? wave.namePath[1] : wave.namePath[0];
                StartSequence(LoadEnemy(&inst, name, e, wave.Speed, wave.rotation));
            }
        }
    }
    if (!(data.haveBoss && countWave == currentWave)) {
        // Ships are numbered on from the enemies: if EnemyCount gives 20, the first ship is 21.
        int ordinal = static_cast<int>(EnemyCount(wave));
        for (const InfoEnemy& ship : wave.SpaceShips) StartSequence(LoadEnemySpace(ship, ++ordinal, bonus));
    }
    CheckWave();
}

engine::Sequence LoadMap::LoadEnemy(Node* enemy, std::string path, InfoEnemy prInfo, float speed,
                                    bool rotation) {
    // The spawners take their arguments by value because they outlive the call: LoadMap1 and its
    // local wave may be gone when a wait ends, and a reference would dangle.
    path = Trim(std::move(path));
    enemy->SetPosition({5, 5, 0});
    co_await engine::NextFrame();
    if (auto* follower = enemy->GetComponent<PathEnemy>()) {
        follower->SetPath(path, prInfo, speed, rotation);
    } else if (missingTemplates_.insert({enemy, -1}).second) {
        engine::Log::Error("LoadMap: '" + enemy->name() + "' cannot follow a path (no enemy on it)");
    }
}

engine::Sequence LoadMap::LoadEnemy(InfoEnemy prInfo, int count, std::vector<int> bonus) {
    // Sort, time and start point are taken before the delay, so they stay those of the wave that
    // started this spawner, unlike the grid below.
    const int typeSort = infoMap ? infoMap->TypeSort : 0;
    const float time = infoMap ? infoMap->Time : 0.0f;
    const Vec3 posStart = infoMap ? Vec3(infoMap->posStart) : Vec3{};
    co_await engine::Wait(prInfo.Delay);

    // The grid of the wave that is current now: a late spawner joins the next wave's formation.
    const FormationGrid grid = Grid();
    std::vector<Vec3> points;
    switch (typeSort) {
        case 2:
            points = MovePath2(grid, prInfo.dx, prInfo.dy, posStart);
            break;
        case 1:
            points = MovePath1(grid, posStart, prInfo);
            break;
        case 0:
            points = MovePath0(grid, posStart, node().position(), prInfo);
            break;
        // Any other TypeSort goes straight to its slot list without one of the three sorted
        // entries.
        default:
            points = MoveDontSort(grid, prInfo.dx, prInfo.dy);
            break;
    }
    Node* tmpl = Template(arrEnemy, "arrEnemy", prInfo.Type);
    if (!tmpl) co_return;
    Node& inst = GetInstance(node(), *tmpl);
    engine::Send(inst, &SetBonusReceiver::SetBonus, TypeBullet::None);
    if (inst.parent() != &node()) inst.SetParent(&node());
    ApplyBonus(inst, count, bonus);
    inst.SetLocalScale(1.0f);
    inst.SetLocalPosition(points.front());
    engine::Send(inst, &GridInitReceiver::Init, GridInit{points, prInfo, time});
    // Set only after the instance is active, so the watcher, once past its first wait, finds it on
    // the field.
    isDone = true;
}

engine::Sequence LoadMap::LoadThienThach(InfoEnemy prInfo, std::vector<int> bonus, int count) {
    // Looked up before the delay, so a missing template is reported when the wave starts.
    Node* tmpl = Template(arrThienThach, "arrThienThach", prInfo.Type);
    co_await engine::Wait(prInfo.Delay);
    if (!tmpl || !trnThienThach) co_return;
    Node& inst = GetInstance(*trnThienThach, *tmpl);
    engine::Send(inst, &SetBonusReceiver::SetBonus, TypeBullet::None);
    if (inst.parent() != trnThienThach) inst.SetParent(trnThienThach);
    ApplyBonus(inst, count, bonus);
    isDone = true;
    const int side = infoMap ? infoMap->idThienThach : 0;
    // Shifts the grid position sideways by the wave's meteor side: 1 keeps it, 2 adds 12, anything
    // else subtracts 12. A slot at x 1.5 becomes 1.5, 13.5 or -10.5.
    const float o = side == 1 ? 0.0f : (side == 2 ? 12.0f : -12.0f);
    inst.SetLocalScale(1.0f);
    inst.SetLocalPosition(
        GridToVector2(static_cast<float>(prInfo.dx), static_cast<float>(prInfo.dy), kGridSpacing) +
        Vec3{o, 0, 0});
    engine::Send(inst, &MeteorInitReceiver::Init, prInfo);
}

// Takes its ship before the delay and keeps it active at scale zero. GetInstance reuses only
// inactive nodes, so no other spawner can be given this ship while it waits.
engine::Sequence LoadMap::LoadEnemySpace(InfoEnemy prInfo, int count, std::vector<int> bonus) {
    Node* tmpl = Template(arrEnemy, "arrEnemy", prInfo.Type);
    if (!tmpl) co_return;
    // A hidden ship is reused, as the other enemies are, so that endless play does not gather one hidden ship
    // per ship ever met; a ship whose wreck is still falling is live and stays out of it.
    Node& ship = GetInstance(node(), *tmpl);
    ship.SetLocalScale(0.0f);
    ship.SetPosition({5, 5, 0});
    engine::Send(ship, &SetBonusReceiver::SetBonus, TypeBullet::None);
    co_await engine::Wait(prInfo.Delay);
    engine::Send(ship, &SpaceShipReceiver::InitEnemy, prInfo);
    ApplyBonus(ship, count, bonus);
    isDone = true;
}

void LoadMap::LoadBoss() {
    const std::size_t index = static_cast<std::size_t>(idBoss);
    if (idBoss < 0 || index >= arrBoss.size() || !arrBoss[index]) {
        // No boss of this kind is in the game yet: the boss wave counts as won the moment it starts.
        engine::Log::Error("LoadMap: level " + std::to_string(idMap) + " has boss " + std::to_string(idBoss) +
                           " but arrBoss has " + std::to_string(arrBoss.size()) +
                           " templates; the boss wave is won");
        // Nothing will appear, so the watcher is released here; otherwise it would wait for an
        // arrival forever.
        isDone = true;
        return;
    }
    // A boss that a restart or the way home cleared is only hidden (its death sequence may still be
    // waiting on it): the next boss wave ends it, so that at most one such boss is ever kept.
    for (const auto& child : node().children())
        if (!child->activeSelf() && BossOf(*child)) child->Destroy();
    const Node& tmpl = *arrBoss[index];
    Node& boss = Node::Instantiate(tmpl, nullptr);
    boss.SetActive(true);
    clsBoss = BossOf(boss);
    engine::Send(boss, &BossInitReceiver::Init);
    boss.SetName(tmpl.name());
    boss.SetParent(&node());
    boss.SetPosition({0, 8, 0});
    // The callback runs long after this method returns, so it holds a pointer to the node.
    Node* b = &boss;
    engine::Tweens::LocalMoveY(boss, -5.0f, 3.0f).OnComplete([b] {
        engine::Send(*b, &MoveDoneReceiver::MoveDone);
    });
}

// Returns nullptr for a kind outside the list or with an empty slot, and the spawners then skip
// that enemy. The record is keyed by list and kind, so an enemy kind and a meteor kind with the
// same number are each reported once.
Node* LoadMap::Template(const std::vector<Node*>& list, const char* listName, TypeEnemy type) {
    const int t = static_cast<int>(type);
    if (t >= 0 && static_cast<std::size_t>(t) < list.size() && list[static_cast<std::size_t>(t)])
        return list[static_cast<std::size_t>(t)];
    if (missingTemplates_.insert({&list, t}).second) {
        engine::Log::Error("LoadMap: level " + std::to_string(idMap) + " uses Type " + std::to_string(t) +
                           " but " + listName + " has no template for it");
    }
    return nullptr;
}

// Reuses a hidden child with the template's name, or builds a new one. Taken instances move to the
// end, which keeps hidden ones in front. From hidden A, hidden B, live A, a request for B gives
// hidden A, live A, B. Code that hides an instance must keep to this order: one left behind a live
// node is not found.
Node& LoadMap::GetInstance(Node& parent, const Node& tmpl) {
    for (int i = 0; i < parent.childCount(); ++i) {
        Node& child = parent.child(i);
        if (child.activeSelf()) break;  // hidden instances gather at the front: none lies behind a live one
        if (child.name() != tmpl.name()) continue;
        child.SetAsLastSibling();
        if (child.childCount() > 0) child.child(0).SetActive(true);
        child.SetActive(true);
        return child;
    }
    Node& made = Node::Instantiate(tmpl, &parent);
    // Later searches compare names, so the copy must be called exactly what its template is.
    made.SetName(tmpl.name());
    made.SetActive(true);
    return made;
}

// ---- Bonuses
// ---------------------------------------------------------------------------------------------------

std::vector<int> LoadMap::InitBonus(int total) {
    // Bonus holds the least and the most draws, then the weapon kinds. With {2, 4, 1, 3} two to
    // four ordinals are drawn. The same ordinal can come up twice, so there may be fewer carriers
    // than draws.
    std::vector<int> drawn;
    if (!infoMap || infoMap->Bonus.size() < 2) return drawn;
    const int n = engine::Random::RangeInclusive(infoMap->Bonus[0], infoMap->Bonus[1]);
    for (int i = 0; i < n; ++i) drawn.push_back(engine::Random::Range(0, total));
    return drawn;
}

void LoadMap::ApplyBonus(Node& instance, int ordinal, const std::vector<int>& drawn) {
    if (std::find(drawn.begin(), drawn.end(), ordinal) == drawn.end()) return;
    // The weapon kinds of the wave that is current now (a late spawner's ordinals may meet a new list).
    if (!infoMap || infoMap->Bonus.size() < 3) return;
    const auto& kinds = infoMap->Bonus;
    // Skips the two counts at the front: for a list of four entries the pick is index 2 or 3.
    const int pick = engine::Random::Range(2, static_cast<int>(kinds.size()));
    engine::Send(instance, &SetBonusReceiver::SetBonus,
                 static_cast<TypeBullet>(kinds[static_cast<std::size_t>(pick)]));
}

void LoadMap::InitBonus() {
    grant_.clear();
    for (const auto& [type, id] : kBonusTable) SetBonus(type, id);
    if (!grant_.empty()) StartSequence(DropBonuses(std::move(grant_)));
    // A moved-from vector has no promised content, so it is emptied explicitly.
    grant_.clear();
}

void LoadMap::SetBonus(TypeBonus type, TypeBullet id) {
    // The bonus name is the preference key. Rockets go straight to the session; weapon bonuses are
    // collected in grant_ for one shared drop sequence.
    const std::string key(Name(type));
    // The store repairs a damaged stock when it loads; a stock set while the game runs is bounded here.
    const int q = std::clamp(engine::Prefs::GetInt(key), 0, prefkeys::MaxBonusStock(type));
    if (id == TypeBullet::None) {
        if (GamePlayManager* s = Session()) s->SetRocket(q);
    } else if (dropBonus) {
        // A stock of 3 adds three entries, one pickup each; the clamp above keeps the count from
        // being negative.
        grant_.insert(grant_.end(), static_cast<std::size_t>(q), id);
    } else if (q > 0) {
        engine::Log::Error("LoadMap: no pickup dropper is wired; " + std::to_string(q) + " bought " + key +
                           " bonuses were not dropped");
    }
    // The stock is spent whichever branch ran, so the next level start does not grant it again.
    engine::Prefs::SetInt(key, 0);
}

engine::Sequence LoadMap::DropBonuses(std::vector<TypeBullet> drops) {
    for (std::size_t i = 0; i < drops.size(); ++i) {
        // Spreads a large grant over several frames. If the limit were 4, ten drops would fall as
        // 4, 4 and 2; the test for i > 0 lets the first batch start at once.
        if (i > 0 && i % kGrantDropsPerFrame == 0) co_await engine::NextFrame();
        const float x = engine::Random::Range(-3.2f, 3.2f);
        const float y = engine::Random::Range(6.8f, 7.5f);
        // Just above the top edge: the pickups fall into the field.
        if (dropBonus) dropBonus({x, y, 0}, drops[i]);
    }
}

}  // namespace game
