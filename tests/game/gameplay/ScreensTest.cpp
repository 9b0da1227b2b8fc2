// The gameplay screens as drawn: every button of the HUD and of each panel lies on the screen, clear of the
// others, and a picture of each is written next to the build for a look by eye.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/render/Renderer.h"
#include "game/core/Extensions.h"
#include "tests/game/gameplay/SessionFixture.h"

namespace game {
namespace {

using testing::SessionFixture;

struct Box {
    float x0, y0, x1, y1;
};

Box WorldBox(const engine::UiButton& b) {
    const auto* r = b.node().GetComponent<engine::UiRect>();
    engine::Vec3 a = b.node().TransformPoint({r->Min().x, r->Min().y, 0});
    engine::Vec3 c = b.node().TransformPoint({r->Max().x, r->Max().y, 0});
    return {std::min(a.x, c.x), std::min(a.y, c.y), std::max(a.x, c.x), std::max(a.y, c.y)};
}

class Screens : public SessionFixture {
  protected:
    // The buttons that can be pressed on what shows now: those under the topmost full-screen layer.
    void CheckButtons(const std::string& what) {
        std::vector<engine::UiButton*> buttons;
        engine::UiRouter::ActiveButtons(buttons);
        std::vector<std::pair<engine::UiButton*, Box>> boxes;
        for (auto* b : buttons) {
            Box box = WorldBox(*b);
            EXPECT_GE(box.x0, -3.6f + 1e-3f) << what << ": " << b->node().Path();
            EXPECT_LE(box.x1, 3.6f - 1e-3f) << what << ": " << b->node().Path();
            EXPECT_GE(box.y0, -6.4f + 1e-3f) << what << ": " << b->node().Path();
            EXPECT_LE(box.y1, 6.4f - 1e-3f) << what << ": " << b->node().Path();
            // What a tap on its middle reaches must be the button itself (nothing drawn over it).
            engine::Vec2 mid{(box.x0 + box.x1) / 2, (box.y0 + box.y1) / 2};
            engine::Node* hit = engine::UiRouter::Pick(mid);
            if (TopLayer(b->node())) {
                EXPECT_TRUE(hit && (hit == &b->node() || hit->IsDescendantOf(b->node())))
                    << what << ": " << b->node().Path() << " is covered by "
                    << (hit ? hit->Path() : "nothing");
            }
            boxes.emplace_back(b, box);
        }
        for (size_t i = 0; i < boxes.size(); ++i)
            for (size_t j = i + 1; j < boxes.size(); ++j) {
                const Box &p = boxes[i].second, &q = boxes[j].second;
                bool overlap = p.x0 < q.x1 && q.x0 < p.x1 && p.y0 < q.y1 && q.y0 < p.y1;
                if (TopLayer(boxes[i].first->node()) && TopLayer(boxes[j].first->node())) {
                    EXPECT_FALSE(overlap) << what << ": " << boxes[i].first->node().Path() << " and "
                                          << boxes[j].first->node().Path();
                }
            }
        engine::Renderer::SaveScreenshot(std::string(STARFLOCK_BINARY_DIR) + "/screens/" + what + ".png");
    }
    // A button on the panel drawn last (or on the HUD when no panel shows).
    bool TopLayer(const engine::Node& n) const { return !top_ || n.IsDescendantOf(*top_); }
    void Top(const engine::Component& panel) { top_ = &panel.node(); }

  private:
    const engine::Node* top_ = nullptr;
};

TEST_F(Screens, EveryButtonIsOnScreenUncoveredAndClearOfTheOthers) {
    engine::Renderer::SetOffscreenSize(540, 960);
    Enter();
    gm().level = 3;
    gpm().SetDefault();
    gpm().SetScore(1250);
    gpm().SetMana(18);
    CheckButtons("hud");

    LoadMap::countWave = 4;
    field().SetInfoWave("", 2);
    field().SetSafe(std::vector<engine::Vec3>{{-2, -2, 0}, {2, -2, 0}});
    field().SetUnSafe(std::vector<engine::Vec3>{{0, 0.5f, 0}});
    CheckButtons("field");

    gpm().ChangeState(StateGame::PAUSE);
    Top(pause());
    CheckButtons("pause");
    Extensions::Hide(pause());

    Extensions::Show(complete(), 0);
    Top(complete());
    CheckButtons("complete");
    Extensions::Hide(complete());

    gpm().ChangeState(StateGame::GAMEOVER);
    Top(gameOver());
    CheckButtons("gameover");
    gm().ChangeCoin(600);
    moreLive().ShowPanel();
    Frames(1);
    Top(moreLive());
    CheckButtons("morelive");

    moreLive().node().SetActive(false);
    Extensions::Hide(gameOver());
    gm().ChangeState(Scene::GAMEPLAY);
    Frames(130);
    Top(loading());
    CheckButtons("loading");
}

}  // namespace
}  // namespace game
