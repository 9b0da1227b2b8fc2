// Every screen and panel walked from SDL's virtual game controller alone: the d-pad reaches every button of
// each (the way there found among the buttons as the game lays them out, then walked press by press), the
// focus starts where it should, never rests on a hidden, switched-off or off-screen button, A presses what it
// rests on and B goes back. Each case is a short script of controller moves and conditions on the state dump,
// from a fresh game.
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/app/Dump.h"
#include "engine/app/Query.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/PrefStore.h"
#include "game/core/GameManager.h"
#include "game/gameplay/GamePlayManager.h"
#include "game/scene/GameScene.h"
#include "tests/game/GamepadFixture.h"

namespace game {
namespace {

using engine::FocusStep;
using engine::UiButton;
using engine::UiNavigator;

struct MenuCase {
    const char* name;
    bool dev = false;                  // a development run (--dev)
    std::map<std::string, int> prefs;  // written before the game starts
    std::vector<std::string> script;   // see GamepadMenusTest::Do
};

void PrintTo(const MenuCase& c, std::ostream* os) {
    *os << c.name;
}

constexpr struct {
    FocusStep step;
    SDL_GameControllerButton pad;
} kPad[] = {{FocusStep::Up, SDL_CONTROLLER_BUTTON_DPAD_UP},
            {FocusStep::Down, SDL_CONTROLLER_BUTTON_DPAD_DOWN},
            {FocusStep::Left, SDL_CONTROLLER_BUTTON_DPAD_LEFT},
            {FocusStep::Right, SDL_CONTROLLER_BUTTON_DPAD_RIGHT}};

class GamepadMenusTest : public testing::GamepadFixture, public ::testing::WithParamInterface<MenuCase> {
  protected:
    void TearDown() override {
        engine::Platform::SetDevelopmentBuild(false);
        GamepadFixture::TearDown();
    }

    static nlohmann::json State() { return engine::BuildDump(DumpGameState); }
    // "QUERY OP VALUE" against the state dump, as scenario scripts write it.
    static engine::ConditionResult Check(const std::string& text) {
        std::istringstream in(text);
        std::string q, op, v;
        in >> q >> op >> v;
        engine::Condition c;
        const std::string problem = engine::MakeCondition(q, op, v, false, c);
        EXPECT_EQ(problem, "") << text;
        return engine::Evaluate(State(), c);
    }

    // Whether the button lies wholly on the screen (the focus canvas spans it).
    static bool OnScreen(const UiButton& b) {
        const engine::UiRect* screen = UiNavigator::Current()->node().GetComponent<engine::UiRect>();
        const engine::UiRect* rect = b.node().GetComponent<engine::UiRect>();
        const engine::Vec3 s = b.node().lossyScale();
        const engine::Vec2 c = rect->CenterWorld();
        const engine::Vec2 half{rect->size.x * std::fabs(s.x) * 0.45f, rect->size.y * std::fabs(s.y) * 0.45f};
        for (engine::Vec2 corner :
             {c + half, c - half, c + engine::Vec2{half.x, -half.y}, c + engine::Vec2{-half.x, half.y}})
            if (!screen->ContainsWorld(corner)) return false;
        return true;
    }

    // A controller button pressed and let go; then where the focus rests is checked.
    void Press(SDL_GameControllerButton b) {
        UiButton* before = FocusedButton();
        Tap(b);
        UiButton* now = FocusedButton();
        if (!now) return;
        visited.insert(now->node().name());
        EXPECT_TRUE(now->node().activeInHierarchy()) << now->node().Path();
        EXPECT_TRUE(OnScreen(*now)) << now->node().Path() << " has the focus off the screen";
        // A button that switches off under the focus keeps it (a plus at its limit); none is stepped onto.
        if (!now->interactable) {
            EXPECT_EQ(now, before) << now->node().Path() << " took the focus switched off";
        }
    }

    // The first d-pad step from `from` on the shortest way to the button named `to`, among the buttons that
    // can be walked now; nullptr when there is no way.
    static const SDL_GameControllerButton* WayTo(UiButton* from, const std::string& to) {
        const std::vector<UiButton*> targets = UiNavigator::Targets();
        std::map<UiButton*, const SDL_GameControllerButton*> first{{from, nullptr}};
        std::deque<UiButton*> queue{from};
        while (!queue.empty()) {
            UiButton* at = queue.front();
            queue.pop_front();
            if (at->node().name() == to) return first[at];
            for (const auto& p : kPad) {
                UiButton* next = UiNavigator::Neighbour(*at, p.step, targets);
                if (!next || first.count(next)) continue;
                first[next] = first[at] ? first[at] : &p.pad;
                queue.push_back(next);
            }
        }
        return nullptr;
    }

    // Walks the focus to the button named `to` with the d-pad.
    bool Reach(const std::string& to) {
        // A screen or panel takes a moment to come in (a press animation, a tween): until the button can be
        // walked to, there is nothing to walk.
        RunUntil(
            [&] {
                for (UiButton* b : UiNavigator::Targets())
                    if (b->node().name() == to) return FocusedButton() != nullptr;
                return false;
            },
            2);
        for (int taps = 0; taps < 80; ++taps) {
            UiButton* at = FocusedButton();
            if (at) visited.insert(at->node().name());
            if (!at) {
                ADD_FAILURE() << "no focus on the way to " << to;
                return false;
            }
            if (at->node().name() == to) return true;
            const SDL_GameControllerButton* step = WayTo(at, to);
            if (!step) {
                ADD_FAILURE() << "no d-pad way from " << at->node().name() << " to " << to;
                return false;
            }
            Press(*step);
        }
        ADD_FAILURE() << to << " not reached in 80 steps, the focus is on " << Focused();
        return false;
    }

    // Every button that can be walked now gets the focus, stepping with the d-pad only.
    void WalkAll() {
        std::vector<std::string> names;
        for (UiButton* b : UiNavigator::Targets()) names.push_back(b->node().name());
        ASSERT_FALSE(names.empty()) << "nothing to walk";
        for (const std::string& n : names)
            if (!visited.count(n)) {
                EXPECT_TRUE(Reach(n)) << n;
            }
        for (const std::string& n : names) EXPECT_TRUE(visited.count(n)) << n << " was never focused";
    }

    void Until(const std::string& cond, float seconds) {
        const bool held = RunUntil([&] { return Check(cond).holds; }, seconds);
        EXPECT_TRUE(held) << cond << " (it is " << Check(cond).actual << "), focus on " << Focused();
    }

    // One line of a case:
    //   show             the first d-pad press, which shows the focus
    //   play             from home into level 1 with A alone, till the ship has flown in
    //   press NAME       the focus walked to NAME with the d-pad, then A
    //   back | start     B | START
    //   focus NAME       the focus comes to rest on NAME within two seconds
    //   targets A B ..   exactly these buttons can be walked now
    //   walk             every button that can be walked gets the focus
    //   until COND       COND holds within 15 seconds; expect COND: holds now
    //   ad               an interstitial that shows is waited out: no focus on its close until it can be
    //                    pressed, then B closes it
    //   win | lose       the level is won | lost as its last wave or the ship's last hit would decide
    //   wait S           S seconds of frames
    void Do(const std::string& line) {
        SCOPED_TRACE(line);
        std::istringstream in(line);
        std::string cmd, arg;
        in >> cmd;
        std::getline(in >> std::ws, arg);
        if (cmd == "show") {
            Press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
        } else if (cmd == "play") {
            for (const char* l : {"show", "press Start", "until scene == SELECTLEVEL", "focus Level1",
                                  "press Level1", "focus Play", "press Play", "until panels.loading == false",
                                  "until state == PLAY", "until ship.isDie == false"})
                Do(l);
        } else if (cmd == "press") {
            if (Reach(arg)) Press(SDL_CONTROLLER_BUTTON_A);
        } else if (cmd == "back") {
            Press(SDL_CONTROLLER_BUTTON_B);
        } else if (cmd == "start") {
            Press(SDL_CONTROLLER_BUTTON_START);
        } else if (cmd == "focus") {
            EXPECT_TRUE(RunUntil([&] { return Focused() == arg; }, 2)) << "focus on " << Focused();
        } else if (cmd == "targets") {
            std::set<std::string> want, have;
            std::istringstream names(arg);
            for (std::string n; names >> n;) want.insert(n);
            for (UiButton* b : UiNavigator::Targets()) have.insert(b->node().name());
            EXPECT_EQ(have, want);
        } else if (cmd == "walk") {
            WalkAll();
        } else if (cmd == "until") {
            Until(arg, 15);
        } else if (cmd == "expect") {
            EXPECT_TRUE(Check(arg).holds) << arg << " (it is " << Check(arg).actual << ")";
        } else if (cmd == "ad") {
            if (!RunUntil([] { return Check("ads.showing == interstitial").holds; }, 3)) return;
            while (!Check("buttons.AdClose.interactable == true").holds &&
                   Check("ads.showing == interstitial").holds) {
                EXPECT_EQ(Focused(), "none") << "the focus rests on a close that cannot be pressed yet";
                Run(1);
            }
            Do("focus AdClose");
            Do("back");
            Do("until ads.showing != interstitial");
        } else if (cmd == "win" || cmd == "lose") {
            GamePlayManager::Instance->ChangeState(cmd == "win" ? StateGame::NEXTLEVEL : StateGame::GAMEOVER);
        } else if (cmd == "wait") {
            Run(static_cast<int>(std::stof(arg) * 60));
        } else {
            FAIL() << "unknown line: " << line;
        }
    }

    std::set<std::string> visited;  // every button the focus has rested on
};

TEST_P(GamepadMenusTest, WalksItWithTheControllerAlone) {
    const MenuCase& c = GetParam();
    engine::Platform::SetDevelopmentBuild(c.dev);
    for (const auto& [k, v] : c.prefs) engine::Prefs::SetInt(k, v);
    BuildGame();
    Run(60);
    ASSERT_EQ(GameManager::scene, Scene::HOME);
    for (const std::string& line : c.script) {
        Do(line);
        if (HasFatalFailure()) return;
    }
}

const MenuCase kCases[] = {
    {"Home",
     false,
     {},
     {"expect focus == none", "show", "focus Start", "walk", "back", "expect scene == HOME", "press Rate",
      "expect scene == HOME", "press MoreGame", "expect scene == HOME", "press Endless",
      "until state == PLAY", "expect endless == true", "expect focus == none"}},
    {"Settings",
     false,
     {},
     {"show", "press Setting", "until panels.setting == true", "focus Sound", "walk", "press Sound",
      "until prefs.sound == 1", "press Music", "until prefs.music == 1", "back",
      "until panels.setting == false", "focus Setting"}},
    {"TestAdsInADevelopmentRun",
     true,
     {},
     {"show",
      "press Setting",
      "until panels.setting == true",
      "press TestAds",
      "until buttons.ShowFull.interactable == true",
      "walk",
      "press ShowFull",
      "until ads.showing == interstitial",
      "ad",
      "focus ShowFull",
      "press ShowReward",
      "until ads.showing == rewarded",
      "until buttons.AdClose.interactable == true",
      "focus AdClose",
      "back",
      "until ads.showing != rewarded",
      "focus ShowReward",
      "back",
      "focus TestAds",
      "back",
      "until panels.setting == false",
      "focus Setting"}},
    {"UpgradesShop",
     false,
     {{"coin", 600}},
     {"show", "press Shop", "until scene == SHOP", "focus UpgradePower", "walk", "press UpgradePower",
      "until coin < 600", "back", "until scene == HOME", "focus Start"}},
    {"LevelMapOnAFirstRun",
     false,
     {},
     {"show", "press Start", "until scene == SELECTLEVEL", "focus Level1", "targets Level1 Back", "back",
      "until scene == HOME"}},
    {"LevelMapWithEveryLevelOpen",
     false,
     {{"max", 35}},
     {"show", "press Start", "until scene == SELECTLEVEL", "focus Level35", "walk", "press Level1",
      "until panels.bonusShop == true", "focus Play", "back", "until panels.bonusShop == false",
      "focus Level1", "back", "until scene == HOME"}},
    {"BonusShopAndItsPopup",
     false,
     {{"coin", 600}},
     {"show",
      "press Start",
      "until scene == SELECTLEVEL",
      "press Level1",
      "until panels.bonusShop == true",
      "focus Play",
      "walk",
      "press ItemBullet1",
      "until panels.popupBuy == true",
      "walk",
      "press Plus",
      "press Ok",
      "until panels.popupBuy == false",
      "expect coin < 600",
      "focus ItemBullet1",
      "press ItemRocket",
      "until panels.popupBuy == true",
      "back",
      "until panels.popupBuy == false",
      "focus ItemRocket",
      "back",
      "until panels.bonusShop == false",
      "focus Level1"}},
    {"LoadingAndPlay",
     false,
     {},
     {"show", "press Start", "until scene == SELECTLEVEL", "press Level1", "focus Play", "press Play",
      "until panels.loading == true", "expect focus == none", "back", "expect panels.loading == true",
      "until state == PLAY", "expect focus == none", "back", "expect state == PLAY"}},
    {"Pause",
     false,
     {},
     {"play",
      "start",
      "until panels.pause == true",
      "ad",
      "focus Resume",
      "walk",
      "back",
      "until panels.pause == false",
      "expect state == PLAY",
      "start",
      "until panels.pause == true",
      "ad",
      "focus Resume",
      "start",
      "until panels.pause == false",
      "start",
      "until panels.pause == true",
      "ad",
      "press Again",
      "until state == PLAY",
      "expect panels.pause == false",
      "start",
      "until panels.pause == true",
      "ad",
      "press Menu",
      "until scene == HOME",
      "focus Start"}},
    {"LevelComplete",
     false,
     {},
     {"play", "win", "until state == NEXTLEVEL", "ad", "until panels.complete == true", "focus Next", "walk",
      "until ads.rewardedLoaded == true", "press X2", "until ads.showing == rewarded", "wait 5.2", "back",
      "until ads.showing != rewarded", "expect complete.x2 == false", "focus Next", "press Next",
      "until level == 2", "until state == PLAY"}},
    {"GameOverAndTheContinueOffer",
     false,
     {{"coin", 600}},
     {"play",
      "lose",
      "ad",
      "until panels.gameOver == true",
      "focus Continues",
      "walk",
      "press Continues",
      "until panels.moreLive == true",
      "focus BuyCoin",
      "walk",
      "back",
      "until panels.moreLive == false",
      "focus Continues",
      "press Continues",
      "until panels.moreLive == true",
      "press BuyCoin",
      "until state == PLAY",
      "expect coin == 100",
      "lose",
      "ad",
      "until panels.gameOver == true",
      "press Home",
      "until scene == HOME",
      "focus Start"}},
};

INSTANTIATE_TEST_SUITE_P(Screens, GamepadMenusTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<MenuCase>& i) {
                             return std::string(i.param.name);
                         });

}  // namespace
}  // namespace game
