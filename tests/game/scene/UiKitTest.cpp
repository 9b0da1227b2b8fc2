// Buttons laid out by the screen builders take presses whatever becomes of their pictures.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Scene.h"
#include "engine/ui/Ui.h"
#include "game/scene/UiKit.h"
#include "tests/game/GameFixture.h"

namespace game::testing {
namespace {

namespace fs = std::filesystem;

class ButtonPicture : public GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        // The process id keeps test runs going on at the same time out of each other's folder; the
        // removal below clears what an earlier process with the same id may have left.
        root_ = fs::temp_directory_path() / ("starflock_buttons_" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "sprites" / "ui");
        std::ofstream(root_ / "sprites/ui/no_size.svg") << "<svg><rect/></svg>";
        std::ofstream(root_ / "sprites/ui/not_svg.svg") << "GIF89a";
        // Starts a well-formed path that the loop grows by five bytes a turn until it passes
        // kMaxSvgBytes. The closing tags come with the write, so size is what sets this file
        // apart, not broken markup.
        std::string huge = R"(<svg width="360" height="110"><path d="M0 0)";
        while (huge.size() <= engine::kMaxSvgBytes) huge += " L1 1";
        std::ofstream(root_ / "sprites/ui/huge.svg") << huge << R"("/></svg>)";
        // ui/button_green is not written to root_, so the intact picture has to come from the
        // second root.
        engine::Assets::SetRoots({root_, STARFLOCK_ASSETS_DIR});
        engine::Sprite::ClearCache();
    }
    void TearDown() override {
        // Sprites loaded from the scratch folder must not stay cached for the next test.
        engine::Sprite::ClearCache();
        fs::remove_all(root_);
        GameFixture::TearDown();
    }
    fs::path root_;
};

TEST_F(ButtonPicture, ABrokenOrMissingPictureLeavesTheButtonPressable) {
    engine::Node& canvasNode = scene().CreateRoot("Canvas");
    canvasNode.AddComponent<engine::Canvas>();
    canvasNode.AddComponent<engine::UiRect>().size = {720, 1280};
    for (const char* picture : {"ui/button_green", "ui/nowhere", "ui/no_size", "ui/not_svg", "ui/huge"}) {
        SCOPED_TRACE(picture);
        engine::UiButton& b = ui::Button(canvasNode, std::string("B_") + picture, picture, "PLAY", {0, 200});
        const engine::UiRect& rect = *b.node().GetComponent<engine::UiRect>();
        EXPECT_EQ(rect.size, ui::kButtonSize) << "the plate's size, picture or not";
        EXPECT_EQ(engine::UiRouter::Pick(rect.CenterWorld()), &b.node());
        EXPECT_EQ(b.Label(), "PLAY");
        b.node().SetActive(false);  // the next one lies in the same place
    }
}

}  // namespace
}  // namespace game::testing
