// Every screen of the game drawn by both backends: one walk through the game as built by the executable
// (home, settings, the level map, the bonus shop, the upgrades, the loading screen, level 1 in play with its
// formation, shots and pickups, a boss mid-attack, the pause, the level-complete, game-over and continue
// panels, an ad card), and at each stop the software picture and the GPU one, through SDL's renderer into a
// target texture on each render driver there is here, within the backends' tolerance. One walk for all the
// drivers: they share SDL's "offscreen" video, SDL's software renderer drawing into its window's own surface.
#include <iostream>
#include <iterator>
#include <string>

#include "engine/flow/Timers.h"
#include "engine/flow/Tween.h"
#include "engine/platform/Platform.h"
#include "game/ads/ManagerAds.h"
#include "game/bosses/Boss2.h"
#include "game/core/Extensions.h"
#include "game/enemies/EnemyManager.h"
#include "game/meta/PanelShop.h"
#include "game/meta/SelectLevelManager.h"
#include "game/player/Item.h"
#include "tests/engine/render/BackendPair.h"
#include "tests/game/gameplay/SessionFixture.h"

namespace game {
namespace {

using engine::test::BackendPair;
using engine::test::RenderDriver;
using engine::test::SurfacePtr;

constexpr int kW = 540, kH = 960;

class ScreensBothBackends : public testing::SessionFixture {
  protected:
    void SetUp() override {
        SessionFixture::SetUp();
        for (size_t i = 0; i < std::size(engine::test::kRenderDrivers); ++i) {
            const RenderDriver& driver = engine::test::kRenderDrivers[i];
            if (std::string why = pairs_[i].Open(driver, kW, kH, "offscreen"); !why.empty()) {
                // SDL's own software renderer is always there; the OpenGL ones need Mesa's EGL.
                ASSERT_FALSE(driver.software()) << why;
                std::cout << "[   NOTE   ] not compared on '" << driver.name << "': " << why << "\n";
                pairs_[i].Close();
            }
        }
    }
    void TearDown() override {
        for (BackendPair& pair : pairs_) pair.Close();
        SessionFixture::TearDown();
    }

    // The backends agree on what shows now on every driver, and it is not the screen before it.
    void Look(const std::string& screen) {
        SurfacePtr picture;
        for (const BackendPair& pair : pairs_) {
            if (!pair.open()) continue;
            EXPECT_TRUE(pair.Agree(screen, picture ? nullptr : &picture));
        }
        ASSERT_NE(picture, nullptr) << screen;
        if (last_) {
            EXPECT_TRUE(engine::test::ShowsSomething(*picture, *last_))
                << screen << " looks like " << lastName_ << ": the walk did not get there";
        }
        last_ = std::move(picture);
        lastName_ = screen;
    }
    engine::Node& Path(const std::string& path) {
        engine::Node* n = scene().FindPath(path);
        EXPECT_NE(n, nullptr) << path;
        return *n;
    }
    void Press(const std::string& path) {
        Path(path).GetComponent<engine::UiButton>()->Click();
        Seconds(0.3f);  // the press animation
    }
    // A pickup of the kind from its template, placed and launched as the director drops it.
    void Drop(TypeItem kind, engine::Vec3 at, TypeBullet weapon = TypeBullet::Bullet1) {
        EnemyManager& director = *EnemyManager::Instance;
        director.GetPool(kind, *director.TemplateFor(kind)).Init(at, weapon);
    }
    // A boss of the second kind in its boss wave, placed as the spawner places it, in the middle of its
    // attack.
    void BossMidAttack() {
        // The ship takes no hit: a death would bring the game-over panel before the test shows it.
        ship().collider->SetEnabled(false);
        LoadMap& loader = *loading().loadMap;
        LoadMap::idBoss = static_cast<int>(TypeBoss::Boss2);
        LoadMap::countWave = static_cast<int>(LoadMap::currentWave);
        engine::Node& n =
            engine::Node::Instantiate(*loader.arrBoss[static_cast<size_t>(TypeBoss::Boss2)], nullptr);
        n.SetActive(true);
        auto* boss = n.GetComponent<Boss2>();
        ASSERT_NE(boss, nullptr);
        boss->Init();
        n.SetParent(&loader.node());
        n.SetPosition({0, 2.5f, 0});
        boss->MoveDone();
        Seconds(1.2f);
        // From here the attack alone: no glide away while its shots fly.
        engine::Timers::CancelAll(*boss);
        engine::Tweens::Kill(boss->node());
        boss->Attack();
        Seconds(0.7f);
    }

    BackendPair pairs_[std::size(engine::test::kRenderDrivers)];
    SurfacePtr last_;
    std::string lastName_;
};

TEST_F(ScreensBothBackends, EveryScreenAgreesOnEveryDriver) {
    Seconds(1);
    Look("home");
    Press("Canvas/Home/Setting");
    Look("settings");
    Path("Canvas/Home/PanelSetting").SetActive(false);

    gm().ChangeCoin(900);
    gm().ChangeState(Scene::SELECTLEVEL);
    Seconds(0.5f);
    Look("levelMap");
    gm().selectLevelManager->panelShop->node().SetActive(true);
    Seconds(0.5f);
    Look("bonusShop");
    gm().selectLevelManager->panelShop->node().SetActive(false);
    gm().ChangeState(Scene::SHOP);
    Seconds(0.5f);
    Look("upgrades");

    gm().level = 1;
    gm().ChangeState(Scene::GAMEPLAY);
    Frames(kLoadingFrames / 2);
    Look("loading");
    Frames(kLoadingFrames / 2 + 1);
    engine::Time::SetTimeScale(1);  // a finger on the ship
    Seconds(5);                     // the first wave in its formation, the ship firing
    Drop(TypeItem::Gold, {-1.5f, 0, 0});
    Drop(TypeItem::Silver, {1, -1, 0});
    Drop(TypeItem::BonusBullet, {0, 1, 0}, TypeBullet::BulletLaser);
    Frames(10);
    Look("play");
    BossMidAttack();
    Look("bossAttack");

    gpm().ChangeState(StateGame::PAUSE);
    Frames(10);
    Look("pause");
    Extensions::Hide(pause());
    gpm().ChangeState(StateGame::GAMEOVER);
    Frames(10);
    Look("gameOver");
    moreLive().ShowPanel();
    Frames(10);
    Look("continue");
    moreLive().node().SetActive(false);
    Extensions::Hide(gameOver());
    Extensions::Show(complete(), 0);
    Frames(10);
    Look("complete");

    // The test network's own card, as a player without the editor sees it.
    engine::Platform::SetEditor(false);
    ManagerAds::Ins->ShowInterstitial(gpm(), nullptr);
    engine::Platform::SetEditor(true);
    Frames(2);
    ASSERT_EQ(ManagerAds::Ins->Showing(), "interstitial");
    Look("adCard");
}

}  // namespace
}  // namespace game
