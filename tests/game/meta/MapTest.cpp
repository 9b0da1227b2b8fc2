// The level map: unlocking, the glow marker and pulse, the path's segments and how far the opened way
// reaches.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/flow/Tween.h"
#include "game/core/GameManager.h"
#include "game/core/PrefKeys.h"
#include "game/levels/PathData.h"
#include "game/meta/Lines.h"
#include "game/meta/PanelShop.h"
#include "game/meta/SelectLevelManager.h"
#include "tests/game/GameFixture.h"

namespace game {
namespace {

using engine::Node;
using engine::Prefs;
using engine::Vec2;
using engine::Vec3;
using testing::GameFixture;

// A map of its own, at one world unit per canvas unit so positions are exact: `buttons` level buttons along
// the x axis two units apart, and the path given by the test. Several can live in one scene.
struct Map {
    // Lines keeps a pointer to this member, so a Map must stay at one address while its scene
    // runs.
    PathData path;
    Node* screen = nullptr;
    SelectLevelManager* sl = nullptr;
    Lines* lines = nullptr;

    // Counts from 0, while names, labels and stored levels count from 1: Button(0) is "Level1".
    Node& Button(int i) const { return sl->btnLevels[static_cast<size_t>(i)]->node(); }
    bool Unlocked(int i) const { return sl->btnLevels[static_cast<size_t>(i)]->interactable; }
    // Gives the segments in child order, which is their order along the path. It is empty before
    // the first Show(), which lays them.
    std::vector<Node*> Segments() const {
        std::vector<Node*> out;
        for (auto& ch : lines->node().children()) out.push_back(ch.get());
        return out;
    }
    // Goes by the sprite and not by linesDisable, since the two can differ for the segment at the
    // target.
    bool Closed(const Node& seg) const {
        return seg.GetComponent<engine::UiImage>()->sprite == lines->spriteLines[1];
    }
};

class MiniMap : public GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        scene().CreateRoot("GameManager").AddComponent<GameManager>();
        templates_ = &scene().CreateRoot("Templates");
        // An inactive parent keeps the template segment itself off the screen; Lines only uses it
        // as the pattern for its own segments.
        templates_->SetActive(false);
        segment_ = &templates_->CreateChild("Segment");
        segment_->AddComponent<engine::UiRect>(Vec2{10, 30});
        segment_->AddComponent<engine::UiImage>();
    }
    // Wires a whole map under an inactive screen, so its components first run in Show(). Between
    // the two calls a test can store "max" or attach a shop, and the first showing will find it.
    Map& Build(int buttons, std::vector<Vec3> linePoints) {
        // Held by pointer, so growing maps_ moves the pointers and not the maps. References
        // returned earlier, and the path pointers inside Lines, stay valid.
        maps_.push_back(std::make_unique<Map>());
        Map& m = *maps_.back();
        m.path.linePoints = std::move(linePoints);
        m.screen = &scene().CreateRoot("Map" + std::to_string(maps_.size()));
        m.screen->SetActive(false);
        m.sl = &m.screen->AddComponent<SelectLevelManager>();
        Node& content = m.screen->CreateChild("Content");
        m.sl->trnContent = &content;
        m.lines = &content.CreateChild("Lines").AddComponent<Lines>();
        m.lines->go = segment_;
        m.lines->selectLevel = m.sl;
        m.lines->pathData = &m.path;
        m.lines->spriteLines = {engine::Sprite::Load("sprites/ui/path_open"),
                                engine::Sprite::Load("sprites/ui/path_closed")};
        m.sl->lines = m.lines;
        m.sl->goEff = &content.CreateChild("Marker");
        m.sl->goEff->SetActive(false);
        for (int i = 0; i < buttons; ++i) {
            Node& b = content.CreateChild("Level" + std::to_string(i + 1));
            b.AddComponent<engine::UiRect>(Vec2{1, 1});
            b.SetLocalPosition({2.0f * static_cast<float>(i), 0, 0});
            m.sl->btnLevels.push_back(&b.AddComponent<engine::UiButton>());
            // A tap reads the level from this label, so its number has to be the button's index
            // plus one.
            b.CreateChild("Label").AddComponent<engine::UiText>(std::to_string(i + 1));
        }
        return m;
    }
    // Runs two frames so that the path is laid and the buttons are set before a test reads them.
    void Show(Map& m) {
        m.screen->SetActive(true);
        Frames(2);
    }

    Node* templates_ = nullptr;
    Node* segment_ = nullptr;
    std::vector<std::unique_ptr<Map>> maps_;
};

// Points along the x axis from 0, the last at step * (count - 1): 41 points at 0.25 end at x = 10,
// past a fifth button at 8.
std::vector<Vec3> Straight(int count, float step) {
    std::vector<Vec3> pts;
    for (int i = 0; i < count; ++i) pts.push_back({step * static_cast<float>(i), 0, 0});
    return pts;
}

TEST_F(MiniMap, FirstRunUnlocksOnlyTheFirstLevelAndPulsesIt) {
    Map& m = Build(5, Straight(41, 0.25f));
    Show(m);
    // Nothing was stored before, so the showing itself has to write both values.
    EXPECT_EQ(Prefs::GetInt(prefkeys::kLevel), 1);
    EXPECT_EQ(Prefs::GetInt(prefkeys::kMax), 1);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(m.sl->btnLevels[static_cast<size_t>(i)]->interactable, i == 0) << i;
    EXPECT_EQ(m.sl->goEff->parent(), &m.Button(0));
    EXPECT_TRUE(m.sl->goEff->activeSelf());
    EXPECT_TRUE(engine::Tweens::IsTweening(m.Button(0)));
    EXPECT_FALSE(engine::Tweens::IsTweening(m.Button(1)));
}

// The map used to lower a "max" that names the last button, locking the last level from the next launch on.
TEST_F(MiniMap, AStoredUnlockIsNeverLoweredAndTheLastLevelStaysPlayable) {
    struct Case {
        // `stored` is a level counted from 1; `path` and `marked` are button indices from 0. The
        // path aims at min(stored, buttons - 1) and the marker sits at min(stored, buttons) - 1.
        // With 10 buttons, 4 stored gives 4 and 3, while 11 stored gives 9 and 9.
        int buttons, stored, path, marked;
    } cases[] = {{20, 20, 19, 19}, {10, 10, 9, 9}, {10, 11, 9, 9}, {10, 9, 9, 8}, {10, 4, 4, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.buttons) + " buttons, max " + std::to_string(c.stored));
        // Eight steps of 0.25 span the two units between buttons, so the path runs one spacing
        // past the last one: for 10 buttons it ends at 20, with the last button at 18.
        Map& m = Build(c.buttons, Straight(c.buttons * 8 + 1, 0.25f));
        Prefs::SetInt(prefkeys::kMax, c.stored);
        Show(m);
        m.screen->SetActive(false);
        Show(m);  // a later showing changes nothing
        EXPECT_EQ(Prefs::GetInt(prefkeys::kMax), c.stored);
        EXPECT_EQ(m.lines->max, c.path);
        EXPECT_EQ(m.sl->goEff->parent(), &m.Button(c.marked));
        EXPECT_TRUE(engine::Tweens::IsTweening(m.Button(c.marked)));
        for (int i = 0; i < c.buttons; ++i)
            EXPECT_EQ(m.sl->btnLevels[static_cast<size_t>(i)]->interactable, i < c.stored) << i;
    }
}

TEST_F(MiniMap, FinishingTheLevelBeforeTheLastUnlocksTheLastForGood) {
    Map& m = Build(10, Straight(81, 0.25f));
    Prefs::SetInt(prefkeys::kMax, 9);
    Show(m);
    GameManager::Instance->level = 9;
    m.sl->SetNextLevel();
    // Hidden and shown again because the unlocks and the marker are brought up to date by a
    // showing, not by SetNextLevel() alone.
    m.screen->SetActive(false);
    Show(m);
    EXPECT_EQ(Prefs::GetInt(prefkeys::kMax), 10);
    EXPECT_TRUE(m.sl->btnLevels[9]->interactable);
    EXPECT_EQ(m.sl->goEff->parent(), &m.Button(9));
}

TEST_F(MiniMap, CompletingALevelRaisesMaxOnlyPastTheStoredOne) {
    Map& m = Build(5, Straight(41, 0.25f));
    Show(m);
    struct Case {
        int stored, level, want;
    } cases[] = {{3, 3, 4}, {4, 2, 4}, {4, 4, 5}};
    ASSERT_NE(GameManager::Instance, nullptr) << "the fixture's shell";
    for (const Case& c : cases) {
        Prefs::SetInt(prefkeys::kMax, c.stored);
        GameManager::Instance->level = c.level;
        m.sl->SetNextLevel();
        EXPECT_EQ(Prefs::GetInt(prefkeys::kMax), c.want) << c.stored << " after level " << c.level;
    }
}

TEST_F(MiniMap, NinePointsGiveSegmentsAtZeroAndFourTurnedAlongThePath) {
    // Up the y axis, so each segment points straight up: no turn.
    std::vector<Vec3> pts;
    // x = 10 keeps the path far from the buttons at 0 and 2, so no segment reaches the target.
    for (int i = 0; i < 9; ++i) pts.push_back({10, 0.3f * static_cast<float>(i), 0});
    Map& m = Build(2, pts);
    Show(m);
    auto segs = m.Segments();
    // A segment starts at every fourth point that has a point after it. Index 8 is the last of the
    // nine, so it starts none.
    ASSERT_EQ(segs.size(), 2u);
    EXPECT_EQ(segs[0]->name(), "line 0");
    EXPECT_EQ(segs[1]->name(), "line 4");
    EXPECT_TRUE(ApproxEqual(segs[1]->position(), pts[4]));
    EXPECT_NEAR(segs[0]->rotation(), 0.0f, 1e-4f);
    // An unturned segment points up and positive angles turn counterclockwise, so right is -90 and
    // left is 90.
    EXPECT_EQ(Lines::GetAngle({0, 0}, {1, 0}).z, -90.0f);
    EXPECT_NEAR(Lines::GetAngle({0, 0}, {-1, 0}).z, 90.0f, 1e-4f);
}

TEST_F(MiniMap, ASegmentReachesTheTargetOnlyWhenStrictlyCloserThanHalfAUnit) {
    // Two buttons at x = 0 and 2; "max" 1 makes button 1 the target. Segment "line 4" lies `gap` before it.
    struct Case {
        float gap;
        bool reached;
    } cases[] = {{0.5f, false}, {0.49f, true}, {0.0f, true}, {0.75f, false}};
    // 2 - 0.5 is exact in a float, so the first case tests true equality with the limit and not a
    // rounded neighbour.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gap);
        std::vector<Vec3> pts = Straight(13, 0.1f);  // 0, 0.1, ... then moved beyond the target
        pts[4] = {2.0f - c.gap, 0, 0};               // the segment on which the reach is decided
        // From 2.5 on, these points are at least half a unit past the target, and segment 0 lies 2
        // before it. Only segment 4 can decide the reach.
        for (int i = 5; i < 13; ++i)
            pts[static_cast<size_t>(i)] = {2.0f + 0.1f * static_cast<float>(i), 0, 0};
        Map& m = Build(2, pts);
        Show(m);
        auto segs = m.Segments();
        ASSERT_EQ(segs.size(), 3u);  // 0, 4, 8
        EXPECT_EQ(m.lines->isDone, c.reached);
        EXPECT_EQ(m.Closed(*segs[1]), c.reached);  // the segment at the target already takes the closed look
        EXPECT_EQ(m.Closed(*segs[2]), c.reached);
        EXPECT_EQ(m.lines->linesDisable.size(), c.reached ? 1u : 0u);
        // The opened way flows: every opened segment but the last moves towards the next one.
        EXPECT_TRUE(engine::Tweens::IsTweening(*segs[0]));
        // Once it reaches the target, this segment is the last of the opened way and has no next
        // one to flow to.
        EXPECT_EQ(engine::Tweens::IsTweening(*segs[1]), !c.reached);
    }
}

TEST_F(MiniMap, ALaterShowingOpensTheWayUpToTheNewTargetAndLogsTheCheck) {
    // The 25 points end at x = 6 and every fourth starts a segment, the last point excepted, which
    // gives six of them at 0 to 5.
    Map& m = Build(4, Straight(25, 0.25f));  // buttons at 0, 2, 4, 6; segments every 1.0
    Show(m);
    ASSERT_EQ(m.lines->max, 1);
    auto segs = m.Segments();  // at 0, 1, 2, 3, 4, 5
    ASSERT_EQ(segs.size(), 6u);
    ASSERT_EQ(m.lines->linesDisable.size(), 3u);  // 3, 4, 5 lie beyond button 1 (at 2)
    std::vector<std::string> log;
    int id = engine::Log::Subscribe([&](const engine::LogEntry& e) { log.push_back(e.condition); });
    m.screen->SetActive(false);
    Prefs::SetInt(prefkeys::kMax, 2);
    Show(m);
    engine::Log::Unsubscribe(id);
    // The stored max comes first, then the one the path was laid for: 2 now against 1 from the
    // first showing.
    EXPECT_NE(std::find(log.begin(), log.end(), "2/1"), log.end());
    EXPECT_EQ(m.lines->max, 2);
    EXPECT_TRUE(m.lines->isDone);
    EXPECT_TRUE(m.sl->btnLevels[1]->interactable);
    EXPECT_FALSE(m.sl->btnLevels[2]->interactable)
        << "the way leads to it; creation unlocks up to max - 1 only";
    EXPECT_FALSE(m.Closed(*segs[3]));  // 3 is opened, and 4 reaches button 2 at 4: the walk stops there
    // On a later showing the segment at the target is opened too, unlike on the first one, where
    // it takes the closed look.
    EXPECT_FALSE(m.Closed(*segs[4]));
    EXPECT_TRUE(m.Closed(*segs[5]));
    EXPECT_EQ(m.sl->goEff->parent(), &m.Button(1));
}

TEST_F(MiniMap, TappingALevelRecordsItOpensTheShopAndStopsThePulse) {
    Map& m = Build(3, Straight(25, 0.25f));
    Node& shopNode = m.screen->CreateChild("Shop");
    auto& shop = shopNode.AddComponent<PanelShop>();
    m.sl->panelShop = &shop;
    Prefs::SetInt(prefkeys::kMax, 2);
    Show(m);
    ASSERT_NE(GameManager::Instance, nullptr);
    // The shop node was never switched off by the test, so showing the map has to hide it.
    EXPECT_FALSE(shopNode.activeSelf());
    EXPECT_TRUE(engine::Tweens::IsTweening(m.Button(1)));
    m.sl->btnLevels[1]->Click();
    Seconds(0.3f);
    EXPECT_EQ(GameManager::Instance->level, 2);
    EXPECT_EQ(Prefs::GetInt(prefkeys::kLevel), 2);
    EXPECT_TRUE(shopNode.activeSelf());
    EXPECT_FALSE(engine::Tweens::IsTweening(m.Button(1)));
    // The pulse changes the scale, so stopping it must also restore exactly 1, or the button would
    // keep the size it had at that moment.
    EXPECT_EQ(m.Button(1).localScale(), (Vec3{1, 1, 1}));

    // A label that is no number chooses nothing.
    shopNode.SetActive(false);
    // A lenient parse would read 1 from "1a" and change the level. That it stays 2 shows that the
    // whole label has to be a number.
    m.Button(0).GetComponentInChildren<engine::UiText>()->SetText("1a");
    m.sl->btnLevels[0]->Click();
    Seconds(0.3f);
    EXPECT_EQ(GameManager::Instance->level, 2);
    EXPECT_FALSE(shopNode.activeSelf());
}

}  // namespace
}  // namespace game
