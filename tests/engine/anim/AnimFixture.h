#pragma once
// Skeletons for the animation tests: the sample creature in tests/engine/anim/assets, and files written on
// the spot into a directory of the test's own.
#include <string>
#include <vector>

#include "engine/anim/SkeletonAnim.h"
#include "engine/anim/SkeletonData.h"
#include "engine/render/Sprite.h"
#include "tests/engine/core/EngineFixture.h"

namespace engine::test {

// Writes down every notification as "start idle", "complete idle", "event idle/flap".
struct Recorder : AnimListener {
    std::vector<std::string> seen;
    void OnAnimStart(std::string_view a) override { seen.push_back("start " + std::string(a)); }
    void OnAnimComplete(std::string_view a) override { seen.push_back("complete " + std::string(a)); }
    void OnAnimEvent(std::string_view a, std::string_view e) override {
        seen.push_back("event " + std::string(a) + "/" + std::string(e));
    }
    std::vector<std::string> Take() { return std::exchange(seen, {}); }
};

class AnimFixture : public EngineFixture {
  protected:
    AnimFixture() {
        Assets::SetRoots({STARFLOCK_SOURCE_DIR "/tests/engine/anim/assets", written.path()});
        SkeletonData::ClearCache();
        Sprite::ClearCache();
    }
    void TearDown() override {
        SkeletonData::ClearCache();
        Sprite::ClearCache();
        EngineFixture::TearDown();
    }

    // A skeleton component on a new root, loaded from `path`.
    SkeletonAnim& Skeleton(const std::string& path, bool expectOk = true) {
        auto& s = Root("Skeleton").AddComponent<SkeletonAnim>();
        EXPECT_EQ(s.Load(path), expectOk) << path;
        return s;
    }
    // Writes anims/<name>.json with `json` and returns its logical path.
    std::string WriteSkeleton(const std::string& name, const std::string& json) {
        written.Write("anims/" + name + ".json", json);
        return "anims/" + name;
    }

    TempDir written;
};

}  // namespace engine::test
