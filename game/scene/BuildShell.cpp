// The shell's part of the scene: camera, world and canvas roots, the game shell with its designer references,
// the sound manager with its clips, the advertising manager (BuildAds.cpp), and the four screen panels.
#include <string>

#include "engine/audio/Audio.h"
#include "engine/render/Camera.h"
#include "engine/ui/Ui.h"
#include "engine/ui/UiFocus.h"
#include "game/ads/ManagerAds.h"
#include "game/core/Extensions.h"
#include "game/core/GameConfig.h"
#include "game/core/GameManager.h"
#include "game/core/Layers.h"
#include "game/core/SoundManager.h"
#include "game/gameplay/GamePlay.h"
#include "game/gameplay/GamePlayManager.h"
#include "game/gameplay/HomeManager.h"
#include "game/gameplay/LoadingManager.h"
#include "game/levels/LoadMap.h"
#include "game/meta/SelectLevelManager.h"
#include "game/meta/ShopManager.h"
#include "game/scene/GameScene.h"
#include "game/scene/UiKit.h"

namespace game {

namespace {
// The folder is added here, so callers pass only the bare name: "click" loads "sounds/click".
engine::AudioClipRef Clip(const char* name) {
    return engine::AudioClip::Load(std::string("sounds/") + name);
}

// The shell's way to the screens and services it switches between, which stand above it.
class SceneShellLinks final : public ShellLinks {
  public:
    // Returns the matching manager as a plain component. The result is null when that manager was
    // never set on gm, so a caller has to test it.
    engine::Component* Screen(const GameManager& gm, Scene screen) const override {
        switch (screen) {
            case Scene::HOME:
                return gm.homeManager;
            case Scene::SELECTLEVEL:
                return gm.selectLevelManager;
            case Scene::GAMEPLAY:
                return gm.gamePlayManager;
            case Scene::SHOP:
                return gm.shopManager;
        }
        // The switch has no default, so a scene value with no case of its own ends here as null.
        return nullptr;
    }
    void EnterGameplay(GameManager& gm) const override {
        // This flag is static and outlives a run, so it is cleared on each entry, before the null
        // test and even when there is no gameplay manager.
        GamePlayManager::IsShowVideo = false;
        if (GamePlayManager* gpm = gm.gamePlayManager) {
            if (gpm->gamePlay) Extensions::Show(*gpm->gamePlay, 1);
            Extensions::Show(*gpm, 1);
        }
        // The loader starts last, once the play field and its screen have been shown.
        if (gm.loadManager) gm.loadManager->Init();
    }
    void LeaveGameplay(GameManager& gm) const override {
        // BuildLevels sets loadMap only when the context has a loading manager, so both links are
        // tested before the reset.
        if (gm.loadManager && gm.loadManager->loadMap) gm.loadManager->loadMap->ResetData();
    }
    void ShowBanner() const override {
        // A check-only build skips BuildAds, so the ad manager may not exist; the request is then
        // dropped.
        if (ManagerAds::Ins) ManagerAds::Ins->ShowBanner();
    }
    std::string MissingLevel(int level) const override { return LoadMap::MissingLevel(level); }
    int LevelCount(const GameManager& gm) const override {
        return gm.selectLevelManager ? gm.selectLevelManager->LevelCount() : 0;
    }
    void UnlockNextLevel(GameManager& gm) const override {
        if (gm.selectLevelManager) gm.selectLevelManager->SetNextLevel();
    }
};
// The game manager keeps the address of this object, so it has to live as long as the program. It
// holds no state: the methods that need a manager get it as an argument.
const SceneShellLinks kShellLinks;
}  // namespace

// Must run before BuildWorld, which uses ctx.world without a null test. Inside, the order matters
// too: the canvas comes before its panels, the panels before their managers, and the managers
// before the GameManager that takes their addresses.
void BuildShell(GameSceneContext& ctx) {
    engine::Scene& s = ctx.scene;
    // Pairs that never need contacts: the broad phase skips them (hundreds of shots fly at once).
    using engine::Physics2D;
    // A pair not named here, such as player shots against enemies, keeps the setting it had.
    Physics2D::SetLayersCollide(layers::kPlayerShot, layers::kPlayerShot, false);
    Physics2D::SetLayersCollide(layers::kPlayerShot, layers::kItem, false);
    Physics2D::SetLayersCollide(layers::kPlayerShot, layers::kFloor, false);
    Physics2D::SetLayersCollide(layers::kEnemy, layers::kEnemy, false);
    Physics2D::SetLayersCollide(layers::kEnemy, layers::kItem, false);
    Physics2D::SetLayersCollide(layers::kEnemy, layers::kFloor, false);
    Physics2D::SetLayersCollide(layers::kItem, layers::kItem, false);
    auto& cam = s.CreateRoot("Main Camera").AddComponent<engine::Camera>();
    cam.background = {0.02f, 0.02f, 0.07f, 1};

    ctx.world = &s.CreateRoot("World");
    ctx.templates = &s.CreateRoot("Templates");
    // With the root off, whatever is put under it counts as inactive in the hierarchy, whatever
    // its own flag says.
    ctx.templates->SetActive(false);

    engine::Node& canvas = s.CreateRoot("Canvas");
    canvas.AddComponent<engine::Canvas>();
    canvas.AddComponent<engine::UiRect>(engine::Vec2{720, 1280});
    canvas.SetLocalScale(engine::Canvas::kWorldPerUnit);
    ctx.canvas = &canvas;

    // The key and gamepad focus draws its frame over every screen and the ads.
    engine::Node& focus = s.CreateRoot("Focus");
    focus.AddComponent<engine::Canvas>().sortingOrder = 900;
    // Same size and scale as the main canvas, so a position means the same place in both and the
    // frame fits the control it marks.
    focus.AddComponent<engine::UiRect>(engine::Vec2{720, 1280});
    focus.SetLocalScale(engine::Canvas::kWorldPerUnit);
    focus.AddComponent<engine::UiNavigator>().color = ui::kGold;

    // The screens, each a full-screen panel; the shell shows one at a time.
    ctx.homeScreen = &ui::Panel(canvas, "Home");
    ctx.selectScreen = &ui::Panel(canvas, "SelectLevel");
    ctx.gameplayScreen = &ui::Panel(canvas, "GamePlay");
    ctx.shopScreen = &ui::Panel(canvas, "Shop");
    // The panels are switched off before their managers are added, and nothing in this function
    // switches one on again.
    for (engine::Node* n : {ctx.homeScreen, ctx.selectScreen, ctx.gameplayScreen, ctx.shopScreen})
        n->SetActive(false);
    ctx.home = &ctx.homeScreen->AddComponent<HomeManager>();
    ctx.selectLevel = &ctx.selectScreen->AddComponent<SelectLevelManager>();
    ctx.gamePlayManager = &ctx.gameplayScreen->AddComponent<GamePlayManager>();
    ctx.shop = &ctx.shopScreen->AddComponent<ShopManager>();

    auto& sm = s.CreateRoot("SoundManager").AddComponent<SoundManager>();
    // The position in this list is the index into sm.bullets, so the order is fixed: "hit_bullet3"
    // is 2, but "hit_bullet4" is 6, because three other sounds sit between them. A new entry also
    // needs the array size and the loop bound changed.
    const char* hits[8] = {"hit_bullet1", "hit_bullet2", "hit_bullet3", "hit_all",
                           "hit_power",   "hit_laser",   "hit_bullet4", "hit_bullet5"};
    for (size_t i = 0; i < 8; ++i) sm.bullets[i] = Clip(hits[i]);
    sm.clipButtonClick = Clip("click");
    sm.clipEnemyHit = Clip("enemy_hit");
    sm.clipEnemyDie = Clip("enemy_die");
    sm.clipSoundBgMenu = Clip("music_home");
    sm.clipSoundBgLevel = Clip("music_select");
    sm.clipSoundBgGamePlay = Clip("music_gameplay");
    sm.clipPlayerDie = Clip("ship_die");
    sm.clipBonusBullet = Clip("bonus");
    sm.clipEnemySpaceDie = Clip("enemy_space_die");
    sm.clipMissileLaunch = Clip("missile_launch");
    sm.clipMeteorBreak = Clip("meteor_break");
    sm.clipBarrierHit = Clip("barrier_hit");
    sm.clipBossHit = Clip("boss_hit");
    sm.clipBossShot = Clip("boss_shot");
    sm.clipBossDie = Clip("boss_die");
    ctx.soundManager = &sm;

    if (!ctx.checkOnly) BuildAds(ctx);

    auto& gm = s.CreateRoot("GameManager").AddComponent<GameManager>();
    gm.homeManager = ctx.home;
    gm.selectLevelManager = ctx.selectLevel;
    gm.gamePlayManager = ctx.gamePlayManager;
    gm.shopManager = ctx.shop;
    gm.links = &kShellLinks;
    // Index 0 is the off picture and index 1 the on picture.
    gm.checks = {ui::Sprite("ui/switch_off"), ui::Sprite("ui/switch_on")};
    // Only the address is kept, so the loaded config must outlive the manager.
    gm.config = &GameConfig::Load();
    gm.coin = 0;  // the designer's start balance for a first run
    ctx.gameManager = &gm;
}

}  // namespace game
