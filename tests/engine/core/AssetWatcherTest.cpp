// Watching asset files for edits, and dropping one remembered asset so the next load reads the file again.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "engine/assets/AssetStore.h"
#include "engine/assets/AssetWatcher.h"
#include "tests/engine/core/EngineFixture.h"

namespace engine::test {
namespace {

using Names = std::vector<std::string>;

class AssetWatcherTest : public EngineFixture {
  protected:
    // Two roots, searched in this order, let a test shadow a file in the second with one in the
    // first.
    AssetWatcherTest() { Assets::SetRoots({first.path(), second.path()}); }
    TempDir first, second;
};

TEST_F(AssetWatcherTest, ReportsEachKindOfChangeOnce) {
    second.Write("Maps/Map1.json", "{}");
    second.Write("Maps/Map2.json", "{}");
    AssetWatcher w;
    w.Watch("Maps/Map1");
    w.Watch("Maps/Map2");
    w.Watch("Maps/Map3");  // not there yet
    EXPECT_EQ(w.Poll(), Names{});

    // The size goes from 2 to 8 bytes, so the change does not hang on the time stamp.
    const auto file = second.Write("Maps/Map1.json", "{\"a\": 1}");
    EXPECT_EQ(w.Poll(), Names{"Maps/Map1"});
    EXPECT_EQ(w.Poll(), Names{});

    // Rewritten at the same size: the time tells.
    second.Write("Maps/Map1.json", "{\"a\": 2}");
    // Moved by hand, since a rewrite this soon may land on the same time stamp.
    std::filesystem::last_write_time(file, std::filesystem::last_write_time(file) + std::chrono::seconds(2));
    EXPECT_EQ(w.Poll(), Names{"Maps/Map1"});

    // A copy in the root searched first takes over; a new file appears; one goes away.
    first.Write("Maps/Map2.json", "{}");
    second.Write("Maps/Map3.json", "{}");
    EXPECT_EQ(w.Poll(), (Names{"Maps/Map2", "Maps/Map3"}));
    // A removal counts as one change; the empty poll after it shows that absence is then the known
    // state.
    std::filesystem::remove(file);
    EXPECT_EQ(w.Poll(), Names{"Maps/Map1"});
    EXPECT_EQ(w.Poll(), Names{});
}

TEST_F(AssetWatcherTest, TickLooksOnlyEveryInterval) {
    second.Write("Maps/Map1.json", "{}");
    AssetWatcher w;
    w.Watch("Maps/Map1");
    second.Write("Maps/Map1.json", "{\"a\": 1}");
    // The edit is already there at the first tick, so the two empty answers show that nothing is
    // reported before the three thirds of the interval have gone by. The extra hundredth covers
    // float rounding in the sum.
    const float step = AssetWatcher::kInterval / 3;
    EXPECT_EQ(w.Tick(step), Names{});
    EXPECT_EQ(w.Tick(step), Names{});
    EXPECT_EQ(w.Tick(step * 1.01f), Names{"Maps/Map1"});
}

TEST_F(AssetWatcherTest, ForgetDropsOnlyThatPath) {
    second.Write("Maps/Map1.json", "{\"n\": 1}");
    // Map1 is a prefix of Map11: had Forget matched by prefix, both would be read again and the
    // last count would be 4 instead of 3.
    second.Write("Maps/Map11.json", "{\"n\": 11}");
    int reads = 0;
    const Assets::Reader<int> read = [&reads](const nlohmann::json& j, int& out, std::string&) {
        ++reads;
        out = j.at("n").get<int>();
        return true;
    };
    EXPECT_EQ(*Assets::Load<int>("Maps/Map1", read), 1);
    EXPECT_EQ(*Assets::Load<int>("Maps/Map11", read), 11);
    second.Write("Maps/Map1.json", "{\"n\": 2}");
    EXPECT_EQ(*Assets::Load<int>("Maps/Map1", read), 1);  // remembered
    EXPECT_EQ(reads, 2);

    Assets::Forget("Maps/Map1");
    EXPECT_EQ(*Assets::Load<int>("Maps/Map1", read), 2);
    EXPECT_EQ(*Assets::Load<int>("Maps/Map11", read), 11);
    EXPECT_EQ(reads, 3);
}

}  // namespace
}  // namespace engine::test
