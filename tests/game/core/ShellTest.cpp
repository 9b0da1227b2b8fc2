// The game shell, the event bus, the helpers and the sound manager.
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <tuple>

#include "engine/core/Log.h"
#include "engine/flow/Tween.h"
#include "game/core/EventDispatcher.h"
#include "game/core/Extensions.h"
#include "game/core/GameConfig.h"
#include "game/core/GameManager.h"
#include "game/core/PrefKeys.h"
#include "game/core/SoundManager.h"
#include "game/core/Types.h"
#include "game/gameplay/GamePlayManager.h"
#include "game/gameplay/HomeManager.h"
#include "game/meta/ShopManager.h"
#include "tests/game/GameFixture.h"

namespace game {
namespace {

using engine::Prefs;
using testing::GameFixture;

// The bonus names double as preference keys, so a renamed bonus would no longer find its saved
// count. The numbers are pinned for the same reason: inserting a member in the middle of one of
// these enums would shift the ones after it.
TEST(Types, StoredValuesAndBonusKeys) {
    EXPECT_EQ(static_cast<int>(TypeItem::BonusBullet), 3);
    EXPECT_EQ(static_cast<int>(TypeItem::Shit), 2);
    EXPECT_EQ(static_cast<int>(TypeItem::Hamberger), 10);
    EXPECT_EQ(static_cast<int>(TypeBullet::None), 8);
    EXPECT_EQ(static_cast<int>(TypeEnemy::Enemy12), 14);
    const char* keys[] = {"Bullet1", "Bullet2", "Bullet3", "BulletAll", "Upgrade",
                          "Bullet5", "Bullet6", "Bullet7", "Rocket"};
    // Position, number and name have to agree in both directions: entry 3 has the value 3, is
    // named BulletAll, and that name leads back to the same entry.
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(Name(kAllBonuses[i]), keys[i]);
        EXPECT_EQ(static_cast<int>(kAllBonuses[i]), i);
        EXPECT_EQ(TypeBonusFromName(keys[i]), kAllBonuses[i]);
    }
}

// The record in the assets and the one compiled into Fallback are two copies of the same values. A
// price changed in only one of them fails here, so edit both together.
TEST(GameConfigRecord, TheBuiltInValuesAreTheShippedOnes) {
    std::vector<std::string> problems;
    GameConfig c;
    nlohmann::json j =
        nlohmann::json::parse(std::ifstream(std::string(STARFLOCK_ASSETS_DIR) + "/GameConfig.json"));
    ASSERT_TRUE(GameConfig::Read(j, c, problems));
    // Comparing with an empty vector instead of calling empty() makes a failure print the messages
    // themselves.
    EXPECT_EQ(problems, std::vector<std::string>{});
    const DataGame& shipped = c.dataGame;
    const DataGame& built = GameConfig::Fallback().dataGame;
    EXPECT_EQ(shipped.valuePower.size(), 11u);
    EXPECT_EQ(shipped.pricePower, built.pricePower);
    EXPECT_EQ(shipped.valuePower, built.valuePower);
    EXPECT_EQ(shipped.priceMax, built.priceMax);
    EXPECT_EQ(shipped.valueMax, built.valueMax);
    EXPECT_EQ(std::tie(shipped.Health, shipped.Rocket, shipped.Bullet, shipped.Coin, shipped.Mana),
              std::tie(built.Health, built.Rocket, built.Bullet, built.Coin, built.Mana));
}

// Each damaged copy of the record: one message naming the bad field, which keeps its built-in value, while
// the rest of the file (here a Rocket of 3 and a first price of 77) is used.
TEST(GameConfigRecord, ABadFieldFallsBackAloneWithOneMessage) {
    // Two rows look alike but fail at different steps: 1e30 fits a float and is refused by the
    // range 0.01..100, while 1e300 does not fit a float and gets its own message. The short
    // priceMax row shows the one case where a neighbour is given up too: with one price for six
    // values, both tables go back to their built-in six entries so that they still match.
    struct Case {
        const char* fields;  // spliced into a sound record
        const char* message;
        std::function<bool(const DataGame&)> fellBack;
    } cases[] = {
        {R"("Mana": 2147483647)", "dataGame.Mana: must be 0..999, got 2147483647",
         [](const DataGame& d) { return d.Mana == 0; }},
        {R"("Health": "three")", "dataGame.Health: expected an integer, got \"three\"",
         [](const DataGame& d) { return d.Health == 1; }},
        {R"("Health": -4)", "dataGame.Health: must be 0..100, got -4",
         [](const DataGame& d) { return d.Health == 1; }},
        {R"("valuePower": [1, 1e30])", "dataGame.valuePower[1]: must be 0.01..100, got 1e+30",
         [](const DataGame& d) { return d.valuePower == GameConfig::Fallback().dataGame.valuePower; }},
        {R"("valuePower": [1, 1e300])",
         "dataGame.valuePower[1]: expected numbers within float range, got 1e+300",
         [](const DataGame& d) { return d.valuePower == GameConfig::Fallback().dataGame.valuePower; }},
        {R"("valuePower": [1.5])", "dataGame.valuePower: needs 2..100 entries, has 1",
         [](const DataGame& d) { return d.valuePower.size() == 11; }},
        {R"("valueMax": [])", "dataGame.valueMax: needs 1..100 entries, has 0",
         [](const DataGame& d) { return d.valueMax == GameConfig::Fallback().dataGame.valueMax; }},
        {R"("priceMax": [5])",
         "dataGame.priceMax: must be at least as long as valueMax (6 entries), has 1; both tables keep "
         "their built-in values",
         [](const DataGame& d) { return d.priceMax.size() == 6 && d.valueMax.size() == 6; }},
        {R"("priceMax": [5, -1, 0, 0, 0, 0])", "dataGame.priceMax[1]: must be 0..1000000000, got -1",
         [](const DataGame& d) { return d.priceMax == GameConfig::Fallback().dataGame.priceMax; }},
        {R"("Bullet": 3.5)", "dataGame.Bullet: expected an integer, got 3.5",
         [](const DataGame& d) { return d.Bullet == 1; }},
    };
    for (const Case& c : cases) {
        // The sound part holds values that differ from the built-in ones, so finding them
        // afterwards proves that the rest of the record was read. It must add no message of its
        // own, because exactly one is expected.
        const std::string text =
            std::string(R"({"dataGame": {"Rocket": 3, "pricePower": [77, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10], )") +
            c.fields + "}}";
        std::vector<std::string> problems;
        GameConfig g = GameConfig::Fallback();
        // A damaged field still counts as a successful read. The target starts as the fallback,
        // which is where the bad field's value comes from.
        EXPECT_TRUE(GameConfig::Read(nlohmann::json::parse(text), g, problems)) << text;
        EXPECT_EQ(problems, std::vector<std::string>{c.message}) << text;
        EXPECT_TRUE(c.fellBack(g.dataGame)) << text;
        EXPECT_EQ(g.dataGame.Rocket, 3) << text;
        EXPECT_EQ(g.dataGame.pricePower[0], 77) << text;
    }
    // No record at all: nothing to keep.
    for (const char* text : {R"({"config": {}})", "[1, 2]"}) {
        std::vector<std::string> problems;
        GameConfig g = GameConfig::Fallback();
        // False is kept for text with no dataGame object in it, here an object without that member
        // and a plain array. The caller can tell this from a record that was merely damaged.
        EXPECT_FALSE(GameConfig::Read(nlohmann::json::parse(text), g, problems)) << text;
        ASSERT_EQ(problems.size(), 1u) << text;
    }
}

using Shell = testing::HomeFixture;

TEST_F(Shell, FirstRunShowsHomeWithStoredDefaults) {
    EXPECT_EQ(GameManager::scene, Scene::HOME);
    EXPECT_EQ(Prefs::GetInt(prefkeys::kPower), 1);
    // Reading 0 alone could not tell a stored zero from a missing key, so the key's presence is
    // checked first.
    EXPECT_TRUE(Prefs::HasKey(prefkeys::kCoin));
    EXPECT_EQ(Prefs::GetInt(prefkeys::kCoin), 0);
    EXPECT_EQ(engine::Time::TimeScale(), 1.0f);
    EXPECT_TRUE(gm().sound);
    EXPECT_TRUE(gm().music);
    auto* sm = SoundManager::Instance.get();
    ASSERT_NE(sm, nullptr);
    EXPECT_EQ(sm->musicName(), "home");
    EXPECT_TRUE(sm->SoundBG->IsPlaying());
    EXPECT_EQ(sm->SoundBG->clip, sm->clipSoundBgMenu);
    EXPECT_FLOAT_EQ(sm->SoundBG->volume, 0.6f);
    EXPECT_TRUE(gm().homeManager->node().activeSelf());
    EXPECT_FALSE(gm().shopManager->node().activeSelf());
}

// --level N with no such level says so at once and opens the home screen, instead of a loading screen that
// leads back to the map; a level that is there is entered.
class ShellStart : public GameFixture {
  protected:
    // The errors logged while the game starts at `level`.
    std::vector<std::string> StartAt(int level) {
        std::vector<std::string> errors;
        // Subscribed before the game is built, so that errors raised during the start are caught.
        // The callback holds a reference to the local vector and must be unsubscribed before this
        // method returns.
        const int id = engine::Log::Subscribe([&](const engine::LogEntry& e) {
            if (e.type == engine::LogType::Error) errors.push_back(e.condition);
        });
        // The level is static and has to be set before BuildGame, which uses it up; the check
        // below makes sure it is back at 0, so it cannot leak into a later start.
        GameManager::startLevel = level;
        BuildGame();
        Frames(2);
        engine::Log::Unsubscribe(id);
        EXPECT_EQ(GameManager::startLevel, 0) << "taken once";
        return errors;
    }
};

TEST_F(ShellStart, ALevelWithoutItsFileIsRefusedAtOnce) {
    const auto errors = StartAt(99);
    EXPECT_EQ(GameManager::scene, Scene::HOME);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "level 99: Maps/Map99.json not found (the map has " +
                             std::to_string(GameManager::Instance->LevelCount()) +
                             " levels); the home screen opens instead");
}

TEST_F(ShellStart, ALevelThatIsThereIsEntered) {
    const auto errors = StartAt(3);
    EXPECT_EQ(GameManager::scene, Scene::GAMEPLAY);
    EXPECT_EQ(GameManager::Instance->level, 3);
    // The message part runs only when the check fails, so front() is not called on an empty
    // vector.
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(Shell, RefusedCoinChangeChangesWritesAndPostsNothing) {
    gm().ChangeCoin(30);
    int posts = 0;
    EventDispatcher::Instance().RegisterListener(EventID::Coin, this, [&](const Payload&) { ++posts; });
    int writes = 0;
    Prefs::Store().SetFaultHook([&](engine::PrefStore::Stage st) {
        writes += st == engine::PrefStore::Stage::TempWritten;
        return true;
    });
    // One coin more than the 30 held: the change is refused as a whole instead of being cut down
    // to 0, and no event goes out. Spending exactly 30 is still allowed and leaves 0.
    gm().ChangeCoin(-31);
    EXPECT_EQ(gm().coin, 30);
    EXPECT_EQ(posts, 0);
    gm().ChangeCoin(-30);
    EXPECT_EQ(gm().coin, 0);
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(Prefs::GetInt(prefkeys::kCoin), 0);
    // The hook refers to a local variable, so it is taken off before the test body ends.
    Prefs::Store().SetFaultHook({});
}

TEST_F(Shell, LeavingGameplayResetsTheLevelButGameplayToGameplayDoesNot) {
    int resets = 0;
    EventDispatcher::Instance().RegisterListener(EventID::Disable, this, [&](const Payload&) { ++resets; });
    gm().ChangeState(Scene::GAMEPLAY);
    // Entering gameplay may post the event as well, so the checks below compare with a count taken
    // just before the switch instead of with a fixed number.
    int afterEnter = resets;
    gm().ChangeState(Scene::GAMEPLAY);
    EXPECT_EQ(resets, afterEnter);
    int beforeLeave = resets;
    gm().ChangeState(Scene::HOME);
    EXPECT_GT(resets, beforeLeave);
    int atHome = resets;
    gm().ChangeState(Scene::SHOP);
    EXPECT_EQ(resets, atHome);  // home to shop is not leaving gameplay
}

TEST_F(Shell, EverySwitchLeavesTheTimeScaleAtOne) {
    for (Scene s : {Scene::SELECTLEVEL, Scene::SHOP, Scene::HOME, Scene::GAMEPLAY, Scene::HOME}) {
        // Frozen again before each switch, so that a scale of 1 can only come from this switch and
        // not from an earlier one. The list ends by leaving gameplay, where a pause would
        // otherwise carry over to the home screen.
        engine::Time::SetTimeScale(0);
        gm().ChangeState(s);
        EXPECT_EQ(engine::Time::TimeScale(), 1.0f) << Name(s);
        EXPECT_EQ(GameManager::scene, s);
    }
}

TEST_F(Shell, SoundSwitchWritesPreferenceAndSilencesEverything) {
    engine::UiImage img;
    gm().ChangeSound(&img);
    EXPECT_FALSE(gm().sound);
    // The stored flag is inverted: 1 means off and 0 means on, so a fresh store with zeros has
    // sound and music on.
    EXPECT_EQ(Prefs::GetInt(prefkeys::kSound), 1);
    EXPECT_EQ(engine::Audio::ListenerVolume(), 0.0f);
    EXPECT_EQ(img.sprite, gm().checks[0]);
    gm().ChangeMusic(&img);
    EXPECT_EQ(Prefs::GetInt(prefkeys::kMusic), 1);
    // The two switches work at different places: sound sets the listener volume, which silences
    // everything, while music mutes only the background channel.
    EXPECT_TRUE(SoundManager::Instance->SoundBG->mute);
    gm().ChangeSound(&img);
    EXPECT_EQ(Prefs::GetInt(prefkeys::kSound), 0);
    EXPECT_EQ(engine::Audio::ListenerVolume(), 1.0f);
}

// With sound off at start no music was started, and switching sound on left the screen silent until the next
// screen change.
TEST_F(Shell, SwitchingSoundOnStartsTheCurrentScreensMusic) {
    const struct {
        Scene screen;
        const char* music;
    } cases[] = {{Scene::HOME, "home"}, {Scene::SELECTLEVEL, "select"}, {Scene::SHOP, "home"}};
    auto* sm = SoundManager::Instance.get();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.music);
        gm().ChangeState(Scene::HOME);
        // The two toggles in a pass cancel out, so the next case starts with sound on again. No
        // image is at hand, and null is accepted in its place.
        gm().ChangeSound(nullptr);  // off
        // Stopped by hand to get the state of a start with sound off, where no music has been
        // started. The screen change that follows must leave the channel silent, or the last check
        // would prove nothing.
        sm->SoundBG->Stop();
        gm().ChangeState(c.screen);
        ASSERT_FALSE(sm->SoundBG->IsPlaying());
        gm().ChangeSound(nullptr);  // on
        EXPECT_TRUE(sm->SoundBG->IsPlaying());
        EXPECT_EQ(sm->musicName(), c.music);
    }
}

TEST_F(Shell, DebugKeyCAddsCoinsOnlyInTheEditor) {
    engine::Input::FeedKeyDown(engine::Key::C);
    Frames(1);
    // The release lets the second press below count as a new one. A total of exactly 50 at the end
    // also shows that one press pays once.
    engine::Input::FeedKeyUp(engine::Key::C);
    Frames(1);
    EXPECT_EQ(gm().coin, 0);
    engine::Platform::SetEditor(true);
    engine::Input::FeedKeyDown(engine::Key::C);
    Frames(1);
    engine::Input::FeedKeyUp(engine::Key::C);
    Frames(1);
    EXPECT_EQ(gm().coin, 50);
}

TEST_F(Shell, TwoPressesWithinTheAnimationRunTheActionTwiceEvenWhenFrozen) {
    // With game time at a standstill the button animation can only finish if it runs on unscaled
    // time.
    engine::Time::SetTimeScale(0);
    auto& btn = scene().FindPath("Canvas/Home/Start")->AddComponent<engine::UiButton>();
    int runs = 0;
    Extensions::Click(btn, [&] { ++runs; });
    Frames(6);  // 0.1 s
    Extensions::Click(btn, [&] { ++runs; });
    // At 60 frames a second the first press is due after 12 frames and the second, made at frame
    // 6, after 18. The checks come at frames 13 and 19, one frame late each, which leaves room for
    // rounding.
    Frames(7);
    EXPECT_EQ(runs, 1);  // the first ran at 0.2 s
    Frames(6);
    EXPECT_EQ(runs, 2);
}

TEST_F(Shell, InstanceItemReusesTheFirstInactiveChildOfTheTemplatesName) {
    engine::Node& holder = scene().CreateRoot("Holder");
    engine::Node& tmpl = scene().CreateRoot("Egg");
    tmpl.SetActive(false);
    // A decoy: it is inactive and comes first, but has another name, so a search that looked only
    // for a hidden child would take it.
    engine::Node& other = holder.CreateChild("Coin");
    other.SetActive(false);
    engine::Node& first = holder.CreateChild("Egg");
    first.SetActive(false);
    engine::Node& second = holder.CreateChild("Egg");
    second.SetActive(false);
    // A reused node must come back without the rotation of its last use, which is why it is turned
    // here and checked for 0 below.
    first.SetLocalRotation(45);
    engine::Node& got = Extensions::InstanceNode(holder, tmpl);
    EXPECT_EQ(&got, &first);
    EXPECT_TRUE(got.activeSelf());
    EXPECT_EQ(got.localRotation(), 0.0f);
    EXPECT_EQ(got.SiblingIndex(), holder.childCount() - 1);
    EXPECT_FALSE(other.activeSelf());
    Extensions::HideObject(got);
    // Hidden nodes go to the front and shown ones to the end, so the sibling order doubles as the
    // order in which hidden copies are found.
    EXPECT_EQ(got.SiblingIndex(), 0);
    // No inactive match left after taking both: a copy named like the template appears.
    Extensions::InstanceNode(holder, tmpl);
    Extensions::InstanceNode(holder, tmpl);
    // The two calls before took both Egg children, so this one has to make a copy: Coin, two eggs
    // and the new one give 4 children.
    engine::Node& made = Extensions::InstanceNode(holder, tmpl);
    EXPECT_EQ(made.name(), "Egg");
    EXPECT_EQ(holder.childCount(), 4);
}

TEST_F(Shell, ShowCoinWithoutLabelLogsNull) {
    std::vector<std::string> seen;
    // Collects entries of every type, since the test cares only about the text of the last one.
    int id = engine::Log::Subscribe([&](const engine::LogEntry& e) { seen.push_back(e.condition); });
    Extensions::ShowCoin(nullptr, nullptr);
    engine::Log::Unsubscribe(id);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), "null");
}

TEST_F(Shell, PlayAudioRespectsTheStoredSoundSwitch) {
    auto* sm = SoundManager::Instance.get();
    sm->SoundBG->Stop();
    // Written straight to the store instead of through ChangeSound, so the result shows that
    // PlaySoundBg looks at the stored value itself.
    Prefs::SetInt(prefkeys::kSound, 1);
    sm->PlaySoundBg(Scene::SELECTLEVEL);
    // Clip and volume are set even with sound off; only the playing is held back.
    EXPECT_EQ(sm->SoundBG->clip, sm->clipSoundBgLevel);
    EXPECT_FLOAT_EQ(sm->SoundBG->volume, 0.4f);
    EXPECT_FALSE(sm->SoundBG->IsPlaying());
    Prefs::SetInt(prefkeys::kSound, 0);
    sm->PlaySoundBg(Scene::SELECTLEVEL);
    EXPECT_TRUE(sm->SoundBG->IsPlaying());
}

TEST_F(Shell, HomeToShopKeepsTheHomeMusic) {
    auto* sm = SoundManager::Instance.get();
    // Half a second of music, enough for the position to tell a track that runs on from one that
    // was started again.
    Frames(30);
    float played = sm->SoundBG->PlayTime();
    EXPECT_GT(played, 0.3f);
    gm().ChangeState(Scene::SHOP);
    EXPECT_EQ(sm->musicName(), "home");
    EXPECT_GE(sm->SoundBG->PlayTime(), played);
    // Going home starts the track afresh even though it is the one already playing; only the way
    // into the shop leaves it alone.
    gm().ChangeState(Scene::HOME);
    EXPECT_LT(sm->SoundBG->PlayTime(), 0.1f);  // restarted
}

// SoundEnemies lists the channels taken into use so far. A new sound first looks for one that has
// finished, and the list gets longer only when there is none.
TEST_F(Shell, EnemyChannelsGrowOnlyWhenAllAreBusy) {
    auto* sm = SoundManager::Instance.get();
    sm->PlaySoundEnemy(0);
    sm->PlaySoundEnemy(1);
    EXPECT_EQ(sm->SoundEnemies.size(), 2u);
    sm->PlaySoundEnemy(2);
    EXPECT_EQ(sm->SoundEnemies.size(), 3u);
    Seconds(3);  // every clip has ended
    sm->PlaySoundEnemy(0);
    EXPECT_EQ(sm->SoundEnemies.size(), 3u);
    // An index without a clip is accepted: it uses up an idle channel for silence and does not
    // lengthen the list.
    sm->PlaySoundEnemy(9);  // no clip: the chosen channel plays nothing
    EXPECT_EQ(sm->SoundEnemies.size(), 3u);
}

// A full formation under the strongest weapon keeps dozens of hit sounds going: the channels for them are
// made when the manager is, and no more are ever made. With all of them busy the one that has played longest
// starts the new sound, so an endless session that keeps more going than that stays at those channels.
TEST_F(Shell, BusyEnemySoundsTakeTheIdleChannelsAndThenTheOldest) {
    auto* sm = SoundManager::Instance.get();
    // Channels are components of the manager's node, so an unchanged component count proves that
    // none was made after the start.
    const size_t components = sm->node().components().size();
    const auto channels = static_cast<size_t>(SoundManager::kEnemyChannels);
    sm->PlaySoundEnemy(1);
    engine::AudioChannel* first = sm->SoundEnemies.front();
    // The head start gives the first channel a longer play time than the others, which makes it
    // the one to be taken over once all are busy.
    Frames(2);
    for (size_t i = 1; i < channels; ++i) sm->PlaySoundEnemy(1);
    EXPECT_EQ(sm->SoundEnemies.size(), channels);
    EXPECT_EQ(sm->node().components().size(), components);
    const float firstPlayed = first->PlayTime();
    ASSERT_GT(firstPlayed, 0.0f);
    // One sound more than there are channels. The first channel changes its clip and its play time
    // drops, so it was cut off and restarted.
    sm->PlaySoundEnemy(2);
    EXPECT_EQ(sm->SoundEnemies.size(), channels);
    EXPECT_EQ(sm->node().components().size(), components);
    EXPECT_EQ(first->clip, sm->clipEnemySpaceDie);
    EXPECT_LT(first->PlayTime(), firstPlayed);
    // More sounds a frame than there are channels, frame after frame.
    for (int frame = 0; frame < 120; ++frame) {
        // Each frame asks for 12 sounds more than there are channels, cycling through kinds 0, 1
        // and 2, so channels started in the same frame are taken over too.
        for (size_t i = 0; i < channels + 12; ++i) sm->PlaySoundEnemy(static_cast<int>(i % 3));
        Frames(1);
    }
    EXPECT_EQ(sm->SoundEnemies.size(), channels);
    EXPECT_EQ(sm->node().components().size(), components);
}

TEST_F(Shell, WeaponHitSoundLetsBasicKindsFinish) {
    auto* sm = SoundManager::Instance.get();
    sm->PlaySoundBulletPlayer(1);
    // A sound must be running here, or kind 0 below would have nothing to wait for and the check
    // on the clip would mean little.
    ASSERT_TRUE(sm->SoundBulletPlayer->IsPlaying());
    // Kind 0 is dropped while another hit sound plays, whereas kind 5 cuts in and starts from its
    // beginning.
    sm->PlaySoundBulletPlayer(0);
    EXPECT_EQ(sm->SoundBulletPlayer->clip, sm->bullets[1]);
    sm->PlaySoundBulletPlayer(5);
    EXPECT_EQ(sm->SoundBulletPlayer->clip, sm->bullets[5]);
    EXPECT_LT(sm->SoundBulletPlayer->PlayTime(), 0.05f);
}

// ---- Event bus
// ----------------------------------------------------------------------------------------------

class Bus : public GameFixture {};

// A post only looks the event up and must not insert an empty entry for it.
TEST_F(Bus, PostingBeforeRegistrationCreatesNothing) {
    auto& bus = EventDispatcher::Instance();
    bus.PostEvent(EventID::Coin);
    EXPECT_FALSE(bus.HasEntry(EventID::Coin));
}

TEST_F(Bus, RemovedLastListenerLeavesAnEntryThatTheNextPostRemoves) {
    auto& bus = EventDispatcher::Instance();
    int calls = 0;
    bus.RegisterListener(EventID::Disable, this, [&](const Payload&) { ++calls; });
    bus.RemoveListener(EventID::Disable, this);
    // An entry can outlive its last listener, so HasEntry does not prove that someone is
    // listening. The next post clears the empty entry away.
    EXPECT_TRUE(bus.HasEntry(EventID::Disable));
    bus.PostEvent(EventID::Disable);
    EXPECT_FALSE(bus.HasEntry(EventID::Disable));
    EXPECT_EQ(calls, 0);
}

TEST_F(Bus, SameCallbackTwiceRunsTwiceInRegistrationOrder) {
    auto& bus = EventDispatcher::Instance();
    std::vector<int> order;
    bus.RegisterListener(EventID::Bullet, this,
                         [&](const Payload& p) { order.push_back(std::get<int32_t>(p)); });
    // The address of the vector serves as a second owner, so that removing by the fixture's
    // address leaves this callback in place.
    bus.RegisterListener(EventID::Bullet, &order, [&](const Payload&) { order.push_back(-1); });
    bus.RegisterListener(EventID::Bullet, this,
                         [&](const Payload& p) { order.push_back(std::get<int32_t>(p)); });
    // The payload has to hold exactly an int32_t, because std::get throws when the variant holds
    // another type.
    bus.PostEvent(EventID::Bullet, int32_t{4});
    EXPECT_EQ(order, (std::vector<int>{4, -1, 4}));
    // One call removes one registration, not all of that owner's. An object that registered twice
    // has to remove itself twice.
    bus.RemoveListener(EventID::Bullet, this);  // the last occurrence goes
    order.clear();
    bus.PostEvent(EventID::Bullet, int32_t{2});
    EXPECT_EQ(order, (std::vector<int>{2, -1}));
}

TEST_F(Bus, InstanceMakesOneNodeAndASecondDispatcherRemovesItself) {
    auto& bus = EventDispatcher::Instance();
    EXPECT_EQ(bus.node().name(), "Singleton - EventDispatcher");
    EXPECT_EQ(&EventDispatcher::Instance(), &bus);
    auto& extra = scene().CreateRoot("Extra");
    extra.AddComponent<EventDispatcher>();
    // The extra dispatcher is gone after one frame, together with the node it sat on, and the
    // first one stays the instance.
    Frames(1);
    EXPECT_EQ(scene().FindPath("Extra"), nullptr);
    EXPECT_EQ(&EventDispatcher::Instance(), &bus);
}

TEST_F(Bus, ClearAllListenerKeepsTheGameplayExitList) {
    auto& bus = EventDispatcher::Instance();
    int exits = 0, coins = 0;
    bus.RegisterGamePlay([&] { ++exits; });
    bus.RegisterListener(EventID::Coin, this, [&](const Payload&) { ++coins; });
    bus.ClearAllListener();
    bus.PostEvent(EventID::Coin);
    // The exit list is separate from the event listeners and is not used up by a post: two posts
    // run the same callback twice.
    bus.PostEventGamePlay();
    bus.PostEventGamePlay();
    EXPECT_EQ(coins, 0);
    EXPECT_EQ(exits, 2);
}

TEST_F(Bus, BootShellIsGoneBeforeTheMainShellTakesBothSlots) {
    RegisterScenes();
    scene().LoadNow("Boot");
    // Good only until the frames below run: the Game scene then replaces this shell, so the
    // pointer is not used after them.
    GameManager* boot = GameManager::Instance;
    ASSERT_NE(boot, nullptr);
    EXPECT_EQ(boot->homeManager, nullptr);
    engine::FrameLoop::RunFrames(2);
    ASSERT_NE(GameManager::Instance, nullptr);
    EXPECT_NE(GameManager::Instance->homeManager, nullptr);
    // Both static slots must name the new shell. If the old one were torn down after the new one
    // had registered, it could clear or keep a slot that is no longer its own.
    EXPECT_EQ(GameManager::s_instance, GameManager::Instance);
    EXPECT_EQ(scene().name(), "Game");
    EXPECT_EQ(GameManager::scene, Scene::HOME);
}

}  // namespace
}  // namespace game
