#include "game/enemies/EnemyManager.h"

#include <cstddef>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Messages.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/flow/Timers.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/SpriteView.h"
#include "game/core/Extensions.h"
#include "game/core/Kinds.h"
#include "game/core/Messages.h"
#include "game/core/SoundManager.h"
#include "game/enemies/Enemy.h"
#include "game/levels/Formation.h"
#include "game/levels/LoadMap.h"
#include "game/player/Item.h"

namespace game {

using engine::Node;
using engine::Vec3;

namespace {

constexpr const char* kAttackTick = "InitAttack";
constexpr const char* kDiveTick = "InitMoveAttack";

int CountNamed(const engine::Node& parent, const std::string& name) {
    int n = 0;
    for (int i = 0; i < parent.childCount(); ++i) n += parent.child(i).name() == name;
    return n;
}

}  // namespace

void EnemyManager::OnCreate() {
    Instance.Set(this);
}

void EnemyManager::OnDestroy() {
    Instance.Clear(this);
    if (engine::Node* spares = spares_.get()) spares->Destroy();
}

void EnemyManager::OnFirstFrame() {
    StartSequence(StartTicks());
}

// The ticks run from here on for as long as the director lives; they are never cancelled.
engine::Sequence EnemyManager::StartTicks() {
    co_await engine::Wait(3.0f);
    Invoke(kAttackTick, engine::Random::Range(0.0f, 2.0f), [this] { InitAttack(); });
}

Node* EnemyManager::FormationRoot() const {
    return loadMap ? &loadMap->node() : nullptr;
}

void EnemyManager::InitAttack() {
    if (Node* root = FormationRoot()) {
        std::vector<Enemy*>& active = enemies_;
        active.clear();
        root->GetComponentsInChildren(active);
        if (!active.empty()) {
            Enemy* shooter =
                active[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(active.size())))];
            engine::Send(shooter->node(), &AttackReceiver::Attack);
        }
    }
    Invoke(kAttackTick, engine::Random::Range(0.0f, 3.0f), [this] { InitAttack(); });
    StartDives();
}

// One dive chain only: every attack tick once added a chain of its own, and the dives piled up without end.
void EnemyManager::StartDives() {
    if (PendingDiveTicks() > 0) return;
    Invoke(kDiveTick, engine::Random::Range(0.5f, 1.5f), [this] { InitMoveAttack(); });
}

void EnemyManager::InitMoveAttack() {
    Node* root = FormationRoot();
    if (root && root->childCount() > 0) {
        Node& pick = root->child(engine::Random::Range(0, root->childCount()));
        // Levels 1 to 3 have no dives; a hidden or dead pick wastes the tick.
        if (pick.activeInHierarchy() && LoadMap::idMap >= 4)
            engine::Send(pick, &MoveAttackReceiver::MoveAttack);
    }
    Invoke(kDiveTick, engine::Random::Range(1.0f, 4.0f), [this] { InitMoveAttack(); });
}

int EnemyManager::PendingDiveTicks() const {
    return engine::Timers::PendingCount(*this, kDiveTick);
}

bool EnemyManager::checkRandomItem() const {
    return LoadMap::idMap < 4 && loadMap && loadMap->isWaveBoss();
}

namespace {
Item** SlotOf(Item*& field) {
    return &field;
}
Item** SlotOf(std::nullptr_t) {
    return nullptr;
}
}  // namespace

// The fields come from the pickup table (game/core/Kinds.h).
Item** EnemyManager::TemplateSlot(TypeItem type) {
    switch (type) {
#define STARFLOCK_TEMPLATE_SLOT(name, value, role, field, ...) \
    case TypeItem::name:                                       \
        return SlotOf(field);
        STARFLOCK_PICKUP_KINDS(STARFLOCK_TEMPLATE_SLOT)
#undef STARFLOCK_TEMPLATE_SLOT
    }
    return nullptr;
}

Item* EnemyManager::TemplateFor(TypeItem type) const {
    // Only reads the field the non-const lookup finds.
    Item** slot = const_cast<EnemyManager*>(this)->TemplateSlot(type);
    return slot ? *slot : nullptr;
}

void EnemyManager::ReportOnce(int key, const char* what) {
    if (reported_.insert(key).second) engine::Log::Error(std::string("EnemyManager: ") + what);
}

Item* EnemyManager::InstanceItem(std::span<const TypeItem> prTypes) {
    if (prTypes.empty()) return nullptr;
    if (!checkRandomItem() && prTypes.front() != TypeItem::BonusBullet && engine::Random::Range(0, 2) == 0)
        return nullptr;
    const TypeItem kind =
        prTypes[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(prTypes.size())))];
    const Item* tmpl = TemplateFor(kind);
    if (!tmpl) {
        ReportOnce(static_cast<int>(kind),
                   ("no pickup template for " + std::string(Name(kind)) + "; the drop is skipped").c_str());
        return nullptr;
    }
    Item& item = GetPool(kind, *tmpl);
    item.node().SetActive(true);
    item.typeItem = kind;
    return &item;
}

// The most of one kind a level has live at once, with room to spare:
// - harmful drops: boss one lays nine eggs a burst and its slowest eggs (1 unit/s) take about 12 s to leave
//   the screen, so some three bursts are in the air together, beside the formation's own shots;
// - coins and food: a boss's death shower is up to 44 pickups over four or five kinds, and a bombed wave
//   of 40 drops about 20 more over three kinds, all resting on the floor for a few seconds;
// - weapon pickups and the falling kind come a few at a time.
// A spare is a node with its picture, body, collider and item and the run-time storage of the body and the
// collider: the 228 spares of the shipped templates took 210 to 340 KB of heap where measured (about 1 to
// 1.5 KB each), made at the first level start and kept (later starts only top them up).
int EnemyManager::ReservedDrops(TypeItem type) {
    if (kinds::Is(type, kinds::PickupRole::Harmful)) return 32;
    if (kinds::Is(type, kinds::PickupRole::Scatter)) return 24;
    return 6;
}

void EnemyManager::ReserveDrops() {
    engine::Node* spares = spares_.get();
    if (!spares) {
        engine::Scene* scene = node().scene();
        if (!scene) return;
        spares = &scene->CreateRoot("SpareDrops");
        spares->SetActive(false);
        spares_ = spares;
    }
    for (const kinds::PickupKind& kind : kinds::kPickups) {
        const Item* tmpl = TemplateFor(kind.type);
        if (!tmpl) continue;
        const std::string& name = tmpl->node().name();
        for (int have = CountNamed(node(), name) + CountNamed(*spares, name); have < ReservedDrops(kind.type);
             ++have) {
            engine::Node& spare = engine::Node::InstantiateHidden(tmpl->node(), spares);
            spare.SetName(name);
            engine::Physics2D::PrepareStorage(spare);
        }
    }
    node().ReserveChildren(node().childCount() + spares->childCount());
}

int EnemyManager::CountSpares(TypeItem type) const {
    const engine::Node* spares = spares_.get();
    const Item* tmpl = TemplateFor(type);
    return spares && tmpl ? CountNamed(*spares, tmpl->node().name()) : 0;
}

engine::Node* EnemyManager::TakeSpare(const engine::Node& tmpl) {
    engine::Node* spares = spares_.get();
    if (!spares) return nullptr;
    for (int i = spares->childCount() - 1; i >= 0; --i) {
        engine::Node& spare = spares->child(i);
        if (spare.name() != tmpl.name()) continue;
        // Where a new copy would stand: last under the director, at the template's own place.
        spare.SetParent(&node(), false);
        spare.SetActive(true);
        return &spare;
    }
    return nullptr;
}

engine::Node& EnemyManager::PoolCopy(const engine::Node& tmpl) {
    if (engine::Node* again = Extensions::ReuseNode(node(), tmpl)) return *again;
    if (engine::Node* spare = TakeSpare(tmpl)) return *spare;
    return Extensions::NewCopy(node(), tmpl);
}

Item& EnemyManager::GetPool(TypeItem type, const Item& goItem) {
    Item& item = *PoolCopy(goItem.node()).GetComponent<Item>();
    item.typeItem = type;
    return item;
}

bool EnemyManager::CanLaunchMissiles() const {
    return bullet12 && trnBullet12 && bullet12->GetComponent<HomingMissile>() != nullptr;
}

void EnemyManager::InstanceBullet12(Vec3 pos) {
    HomingMissile* missile = nullptr;
    if (trnBullet12) {
        for (int i = 0; i < trnBullet12->childCount() && !missile; ++i) {
            Node& ch = trnBullet12->child(i);
            if (auto* m = ch.GetComponent<HomingMissile>(); m && !m->IsMoving()) {
                ch.SetActive(true);
                missile = m;
            }
        }
    }
    if (!missile) {
        if (!bullet12 || !trnBullet12) {
            ReportOnce(-1, "no homing missile template; Enemy12 fires nothing");
            return;
        }
        Node& made = Node::Instantiate(*bullet12, trnBullet12);
        made.SetName(bullet12->name());
        made.SetActive(true);
        missile = made.GetComponent<HomingMissile>();
        if (!missile) {
            ReportOnce(-2, "the homing missile template has no missile on it");
            return;
        }
    }
    missile->Init(pos);
    if (SoundManager::Instance) SoundManager::Instance->PlaySoundEnemy(SoundManager::kMissileLaunch);
}

Item* EnemyManager::InstanceBulletBoss1(Vec3 posInit) {
    if (!goTrung) {
        ReportOnce(static_cast<int>(TypeItem::Trung), "no egg template; the boss shot is skipped");
        return nullptr;
    }
    Item& egg = *PoolCopy(goTrung->node()).GetComponent<Item>();
    if (!spriteItems.empty() && spriteItems[0])
        if (auto* view = egg.node().GetComponent<engine::SpriteView>()) view->sprite = spriteItems[0];
    egg.arrow = Vec3{engine::Random::Range(-0.3f, 0.3f), -1, 0}.Normalized();
    egg.node().SetPosition(posInit);
    egg.speed = engine::Random::Range(1.0f, 4.0f);
    egg.typeItem = TypeItem::Trung;
    return &egg;
}

// A hidden shot of the same template is taken again: a ship fires every few seconds for as long as it lives,
// and fresh copies would pile up under the director for the whole session.
Item* EnemyManager::InitBullet(const Node& tmpl) {
    return PoolCopy(tmpl).GetComponent<Item>();
}

Enemy* EnemyManager::InitEnemy(Vec3 at, const Node* from) {
    if (!loadMap) return nullptr;
    if (!from && (loadMap->arrEnemy.empty() || !loadMap->arrEnemy[0])) {
        ReportOnce(-3, "the loader has no first enemy template");
        return nullptr;
    }
    const Node& tmpl = from ? *from : *loadMap->arrEnemy[0];
    // Every space ship shot down drops a pilot: fresh copies would gather under the formation, hidden, for
    // the whole session. A pilot is placed before it is switched on.
    Node* made = Extensions::ReuseNode(loadMap->node(), tmpl, &at);
    if (!made) {
        made = &Extensions::NewCopy(loadMap->node(), tmpl);
        made->SetPosition(at);
    }
    Enemy* enemy = made->GetComponent<Enemy>();
    if (enemy) enemy->Health = 10;
    return enemy;
}

bool EnemyManager::isEnableOnHit(Vec3 pos) {
    return pos.x > -kFieldHalfWidth && pos.x < kFieldHalfWidth && pos.y > -kFieldHalfHeight &&
           pos.y < kFieldHalfHeight;
}

int EnemyManager::CountActiveEnemies() const {
    Node* root = FormationRoot();
    if (!root) return 0;
    enemies_.clear();
    root->GetComponentsInChildren(enemies_);
    return static_cast<int>(enemies_.size());
}

int EnemyManager::CountFlyingMissiles() const {
    if (!trnBullet12) return 0;
    int n = 0;
    for (int i = 0; i < trnBullet12->childCount(); ++i) {
        const Node& ch = trnBullet12->child(i);
        n += ch.activeInHierarchy() && ch.GetComponent<HomingMissile>() != nullptr;
    }
    return n;
}

int EnemyManager::CountActiveItems() const {
    items_.clear();
    node().GetComponentsInChildren(items_);
    return static_cast<int>(items_.size());
}

}  // namespace game
