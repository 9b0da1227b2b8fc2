// The game's part of the scenario driver's state dump.
#include <algorithm>
#include <nlohmann/json.hpp>
#include <vector>

#include "engine/app/Dump.h"
#include "engine/audio/Audio.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/extras/ShotPattern.h"
#include "engine/flow/Tween.h"
#include "game/ads/ManagerAds.h"
#include "game/bosses/BossCore.h"
#include "game/bot/Bot.h"
#include "game/core/GameManager.h"
#include "game/core/SoundManager.h"
#include "game/enemies/Enemy.h"
#include "game/enemies/EnemyManager.h"
#include "game/enemies/EnemySpace.h"
#include "game/enemies/ThanhChan.h"
#include "game/enemies/ThienThach.h"
#include "game/gameplay/GamePlay.h"
#include "game/gameplay/GamePlayManager.h"
#include "game/gameplay/HomeManager.h"
#include "game/gameplay/LoadingManager.h"
#include "game/gameplay/PanelComplete.h"
#include "game/gameplay/PanelGameOver.h"
#include "game/gameplay/PanelMoreLive.h"
#include "game/gameplay/PanelPause.h"
#include "game/levels/LoadMap.h"
#include "game/levels/PathFollower.h"
#include "game/meta/PanelShop.h"
#include "game/meta/SelectLevelManager.h"
#include "game/player/BulletManager.h"
#include "game/player/Item.h"
#include "game/player/PlayerController.h"
#include "game/scene/GameScene.h"

namespace game {

namespace {

// A null component counts as not shown, and so does one whose own node is on under a parent that
// is off.
bool Shown(const engine::Component* c) {
    return c && c->node().activeInHierarchy();
}

// Components of a kind on active nodes anywhere in the scene.
template <class T>
std::vector<T*> ActiveInScene() {
    // The one list is passed to each root in turn and gathers the finds of them all. It stays
    // empty when there is no current scene.
    std::vector<T*> found;
    if (const engine::Scene* scene = engine::Scene::Current())
        for (const auto& root : scene->roots()) root->GetComponentsInChildren(found);
    return found;
}

template <class T>
int CountActive() {
    return static_cast<int>(ActiveInScene<T>().size());
}

// Writes the run's values straight into the top level of the dump. The state, weapon, maxFire and
// pet keys are always present; the other blocks appear only when DumpWants asks for them. The
// managers and the ship may not exist yet, so each read has a fallback and a dump can be taken at
// any moment.
void DumpSession(nlohmann::json& out) {
    out["state"] = std::string(Name(GamePlayManager::state));
    const GamePlayManager* gpm = GamePlayManager::Instance;
    if (engine::DumpWants("hud")) {
        auto& hud = out["hud"];
        hud["health"] = gpm ? gpm->health : 0;
        hud["rocket"] = gpm ? gpm->rocket : 0;
        // Without a manager the bullet reads 1, not 0, in step with the Bullet1 fallback for the
        // weapon below.
        hud["bullet"] = gpm ? gpm->bullet : 1;
        hud["mana"] = gpm ? gpm->mana : 0;
        hud["score"] = gpm ? gpm->score : 0;
        hud["map"] = gpm ? gpm->map : 0;
        // The wave banner as the player sees it ("WAVE 2/5:"), empty once it has cleared or while it is
        // hidden.
        const GamePlay* field = GamePlay::Instance;
        hud["wave"] =
            field && field->txtInfo && field->txtInfo->enabled ? field->txtInfo->text : std::string();
    }
    out["weapon"] = std::string(Name(gpm ? gpm->typeBullet : TypeBullet::Bullet1));
    const PlayerController* ship = PlayerController::Instance;
    out["maxFire"] = ship ? ship->isMaxBullet : false;

    if (engine::DumpWants("loader")) {
        auto& loader = out["loader"];
        // The loader keeps its progress in statics, so this block needs no LoadMap instance and is
        // filled even when none exists.
        loader["idMap"] = LoadMap::idMap.get();
        loader["currentWave"] = LoadMap::currentWave.get();
        loader["countWave"] = LoadMap::countWave.get();
        loader["isDone"] = LoadMap::isDone.get();
        loader["idBoss"] = LoadMap::idBoss.get();
    }

    if (engine::DumpWants("ship")) {
        auto& s = out["ship"];
        // Without a ship this is a default Vec3, so a script should look at "active" before it
        // takes x and y for a real place.
        const engine::Vec3 pos = ship ? ship->node().position() : engine::Vec3{};
        s["x"] = pos.x;
        s["y"] = pos.y;
        s["active"] = ship ? ship->node().activeInHierarchy() : false;
        s["isDie"] = PlayerController::isDie.get();
        s["shield"] = ship && ship->goSafe ? ship->goSafe->activeInHierarchy() : false;
        s["held"] = ship ? ship->IsHeld() : false;
    }

    // Each count walks the whole scene: left out when a script's check looks elsewhere.
    if (engine::DumpWants("counts")) {
        auto& counts = out["counts"];
        // The counts may overlap and should not be added up: DumpEnemies finds ships and barriers
        // among the Enemy components, so one barrier can count under both "enemies" and
        // "barriers".
        counts["enemies"] = CountActive<Enemy>();
        counts["meteors"] = CountActive<ThienThach>();
        counts["barriers"] = CountActive<ThanhChan>();
        counts["spaceShips"] = CountActive<EnemySpace>();
        // Missiles, projectiles, bosses and boss shots are asked of their own classes instead of
        // going through CountActive. A missing manager counts as 0.
        counts["missiles"] = EnemyManager::Instance ? EnemyManager::Instance->CountFlyingMissiles() : 0;
        counts["items"] = CountActive<Item>();
        counts["projectiles"] = BulletManager::Instance ? BulletManager::Instance->CountActive() : 0;
        counts["boss"] = BossCore::CountLive();
        counts["bossShots"] = engine::ShotPool::LiveCountAll();
    }
    if (engine::DumpWants("boss")) {
        // Describes the single boss that Live returns, even if "counts" reports more than one.
        if (const BossCore* boss = BossCore::Live()) {
            out["boss"] = {{"kind", std::string(Name(boss->typeBoss))},
                           {"health", boss->Health},
                           {"maxHealth", boss->MaxHealth},
                           {"isDie", boss->isDie},
                           {"shots", boss->ShotsFired()},
                           {"x", boss->node().position().x},
                           {"anim", boss->skeAni ? std::string(boss->skeAni->Current()) : std::string()}};
        } else {
            // An explicit null lets a script tell "no live boss" from a dump in which the boss was
            // not asked for.
            out["boss"] = nullptr;
        }
    }
    // Each link of this chain can be null, for instance before the loading manager has been given
    // its level loader, and the pet then reads false.
    const LoadMap* levelLoader = GameManager::Instance && GameManager::Instance->loadManager
                                     ? GameManager::Instance->loadManager->loadMap
                                     : nullptr;
    out["pet"] = levelLoader && levelLoader->goPet && levelLoader->goPet->activeInHierarchy();

    const GameManager* gm = GameManager::Instance;
    if (engine::DumpWants("panels")) {
        auto& panels = out["panels"];
        // A panel whose owner is missing is passed as null, so "not built" and "closed" both read
        // false.
        panels["loading"] = Shown(gm ? gm->loadManager : nullptr);
        panels["pause"] = Shown(gpm ? gpm->panelPause : nullptr);
        panels["complete"] = Shown(gpm ? gpm->panelComplete : nullptr);
        panels["gameOver"] = Shown(gpm ? gpm->panelGameOver : nullptr);
        // This panel hangs on the game-over panel, not on the gameplay manager, so two owners have
        // to exist before it can be asked.
        panels["moreLive"] = Shown(gpm && gpm->panelGameOver ? gpm->panelGameOver->moreLive : nullptr);
        panels["setting"] = Shown(gm && gm->homeManager ? gm->homeManager->panelSetting.get() : nullptr);
        const PanelShop* bonusShop =
            gm && gm->selectLevelManager ? gm->selectLevelManager->panelShop.get() : nullptr;
        panels["bonusShop"] = Shown(bonusShop);
        // trnSelect is a node and not a component, so it can't go through Shown and its null test
        // is written out.
        panels["popupBuy"] = bonusShop && bonusShop->trnSelect && bonusShop->trnSelect->activeInHierarchy();
    }

    // What the loading screen shows: the bar's width and the tip line.
    const LoadingManager* lm = gm ? gm->loadManager : nullptr;
    if (engine::DumpWants("loadingScreen")) {
        auto& ls = out["loadingScreen"];
        // The width is given as it stands, not as a share of the full bar, so a script has to
        // compare it in the bar's own units.
        ls["bar"] = lm && lm->imgProgress ? lm->imgProgress->size.x : 0.0f;
        ls["tip"] = lm && lm->txtTips ? lm->txtTips->text : std::string();
    }
}

// Every live enemy and meteor, the ones the wave check waits for, so that a wave that never ends names the
// one left: where it is (world x, y of the part a shot must touch; local x, y in its root's space), what it
// is doing and whether a shot there can hurt it at all.
void DumpEnemies(nlohmann::json& out) {
    auto& list = out["enemies"];
    // Set to an empty list first, so a scene with no enemies dumps [] and not null.
    list = nlohmann::json::array();
    for (const Enemy* e : ActiveInScene<Enemy>()) {
        const engine::Node& n = e->node();
        const auto* ship = dynamic_cast<const EnemySpace*>(e);
        // A ship's body is the node of its rigid body, which need not be where the ship's own node
        // is. The reported x, y and the hittable test use the body; localX and localY still come
        // from the ship's node, so the two pairs can drift apart.
        const engine::Node* body = ship && ship->rigid2d ? &ship->rigid2d->node() : nullptr;
        const engine::Vec3 at = body ? body->position() : n.position();
        const PathFollower* follower = n.GetComponent<PathFollower>();
        // The ship test comes first, then barrier, and whatever is left is a plain enemy.
        // "tweening" and "following" ask about the enemy's own node, while "hittable" asks about
        // the position in "at". An enemy without a PathFollower reads as not following.
        nlohmann::json one = {{"kind", std::string(Name(e->typeEnemy))},
                              {"name", n.name()},
                              {"role", ship                                ? "ship"
                                       : dynamic_cast<const ThanhChan*>(e) ? "barrier"
                                                                           : "enemy"},
                              {"x", at.x},
                              {"y", at.y},
                              {"localX", n.localPosition().x},
                              {"localY", n.localPosition().y},
                              {"slotX", e->posInit.x},
                              {"slotY", e->posInit.y},
                              {"health", e->Health},
                              {"isDone", e->isDone},
                              {"isMove", e->isMove},
                              {"isDie", e->isDie},
                              {"tweening", engine::Tweens::IsTweening(n)},
                              {"following", follower && follower->IsFollowing()},
                              {"hittable", EnemyManager::isEnableOnHit(at)}};
        list.push_back(std::move(one));
    }
    // Meteors go into the same list with fewer fields: there is no slot, isDone, isMove, tweening
    // or following, so a script should check "role" before it reads those. Their health comes from
    // HP, and isDie reports whether the component has been destroyed.
    for (const ThienThach* m : ActiveInScene<ThienThach>()) {
        const engine::Node& n = m->node();
        const engine::Vec3 at = n.position();
        list.push_back({{"kind", "Meteor"},
                        {"name", n.name()},
                        {"role", "meteor"},
                        {"x", at.x},
                        {"y", at.y},
                        {"localX", n.localPosition().x},
                        {"localY", n.localPosition().y},
                        {"health", m->HP},
                        {"isDie", m->destroyed()},
                        {"hittable", EnemyManager::isEnableOnHit(at)}});
    }
}

// What the level-complete panel pays: the coins earned, the number on its label, and whether x2 is on offer.
void DumpComplete(nlohmann::json& out) {
    // The coin and its label are read whether or not the panel is open, so they can hold values
    // while it is hidden; "panels" tells if it is on screen. "x2" is different: it needs the
    // button active in the hierarchy, so it reads false under a hidden panel.
    const GamePlayManager* gpm = GamePlayManager::Instance;
    const PanelComplete* complete = gpm ? gpm->panelComplete : nullptr;
    auto& c = out["complete"];
    c["coin"] = complete ? complete->coin : 0;
    c["coinText"] = complete && complete->txtCoin ? complete->txtCoin->text : std::string();
    c["x2"] = complete && complete->btnX2 && complete->btnX2->node().activeInHierarchy();
}

// A scene built only for checking may have no ad manager. The flags then read false, "showing"
// reads "none" and the retries read 0.
void DumpAds(nlohmann::json& out) {
    const ManagerAds* ads = ManagerAds::Ins;
    auto& a = out["ads"];
    a["bannerShown"] = ads && ads->BannerShown();
    a["bannerLoaded"] = ads && ads->bannerLoaded;
    a["interstitialLoaded"] = ads && ads->InterstitialLoaded();
    a["rewardedLoaded"] = ads && ads->IsRewardVideoAvailable();
    a["showing"] = ads ? ads->Showing() : std::string("none");
    a["retries"] = ads ? ads->currentRetryRewardedVideo : 0;
    // True only when a manager exists and says ads can't be shown. Having no manager at all reads
    // false, not as ads removed.
    a["removeAds"] = ads && !ads->CanShowAds();
}

}  // namespace

// Entry point of the dump. Scene, coin, level and endless are always written, with zeros and false
// when there is no game manager, and the helpers then add their own keys to the same object. The
// larger blocks are built only on request, to spare the scene walks.
void DumpGameState(nlohmann::json& out) {
    out["scene"] = std::string(Name(GameManager::scene));
    auto* gm = GameManager::Instance.get();
    out["coin"] = gm ? gm->coin : 0;
    out["level"] = gm ? gm->level : 0;
    out["endless"] = gm ? gm->isEndless : false;
    DumpSession(out);
    if (engine::DumpWants("enemies")) DumpEnemies(out);  // a walk of the whole scene too
    if (engine::DumpWants("complete")) DumpComplete(out);
    if (engine::DumpWants("ads")) DumpAds(out);
    // Once the autopilot has had the finger in the run (--bot, a script's bot on), its tally stays.
    if ((Bot::enabled || Bot::stats().handed) && engine::DumpWants("bot")) {
        const Bot::Stats& b = Bot::stats();
        // Takes the longer of the worst finished gap and the one still running. With a longest gap
        // of 300 frames, the last progress at frame 1000 and the clock now at 1450, the running
        // gap of 450 is reported.
        const int64_t quiet = std::max(b.longestQuiet, engine::Time::FrameCount() - b.lastProgressFrame);
        // Because the tally stays after the bot is switched off, "playing" is what tells whether
        // it has control now.
        out["bot"] = {{"deaths", b.deaths},     {"continues", b.continues}, {"restarts", b.restarts},
                      {"bombs", b.bombs},       {"levelsWon", b.levelsWon}, {"playFrames", b.playFrames},
                      {"hits", b.hits},         {"diveHits", b.diveHits},   {"shotHits", b.shotHits},
                      {"dropHits", b.dropHits}, {"quietFrames", quiet},     {"playing", Bot::enabled}};
    }
    if (engine::DumpWants("audio")) {
        auto& audio = out["audio"];
        audio["listenerVolume"] = engine::Audio::ListenerVolume();
        auto* sm = SoundManager::Instance.get();
        audio["music"] = sm ? sm->musicName() : std::string();
        // Playing and muted are separate: music can be playing and still be silent, so a script
        // that checks for audible music needs both of these and listenerVolume.
        audio["musicPlaying"] = sm && sm->SoundBG ? sm->SoundBG->IsPlaying() : false;
        audio["musicMuted"] = sm && sm->SoundBG ? sm->SoundBG->mute : false;
    }
}

}  // namespace game
