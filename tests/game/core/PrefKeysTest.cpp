// The game's preference keys: what a damaged stored value becomes when the file is opened, and counters that
// cannot wrap round.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/prefs/PrefStore.h"
#include "game/core/Extensions.h"
#include "game/core/PrefKeys.h"

namespace game {
namespace {
namespace fs = std::filesystem;

// Writes a one-key JSON file by hand for each row and opens it through the store with the game's
// schema, so the repair is seen at load and not at a later write. Not all keys clamp to the
// nearest bound: a sound of 2 loads as 0, not 1, while a RemoveAds of 5 or -1 both load as 1.
TEST(PrefKeys, DamagedStoredValuesAreRepairedWhenTheFileOpens) {
    struct Case {
        const char* key;
        int64_t stored, loaded;
    } cases[] = {
        {"coin", -5, 0},
        {"coin", INT32_MAX, INT32_MAX},
        {"max", 0, 1},
        {"max", -100, 1},
        {"max", 7, 7},
        {"level", 0, 1},
        {"power", -3, 0},
        {"maxpower", -5, 0},
        {"high", -1, 0},
        {"sound", 2, 0},
        {"music", -1, 0},
        {"sound", 1, 1},
        {"RemoveAds", 5, 1},
        {"RemoveAds", -1, 1},
        {"RemoveAds", 0, 0},
        {"Rocket", INT32_MAX, 99},
        {"Rocket", 10000, 99},
        {"Bullet1", 60000, 12},
        {"Bullet7", -2, 0},
        {"Bullet2", 12, 12},
        {"Upgrade", INT32_MIN, 0},
        {"map", -1, 0},
    };
    // Despite its name this is a directory; the process id keeps test processes that run side by
    // side apart.
    const fs::path file = fs::temp_directory_path() / ("starflock-prefkeys-" + std::to_string(::getpid()));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.stored));
        fs::remove_all(file);
        fs::create_directories(file);
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the store opens the file.
        std::ofstream(file / "prefs.json") << "{\"" << c.key << "\": " << c.stored << "}";
        engine::PrefStore store(file / "prefs.json", prefkeys::Schema());
        EXPECT_EQ(store.GetInt(c.key), c.loaded);
    }
    fs::remove_all(file);
}

TEST(PrefKeys, EveryKeyHasARange) {
    const engine::PrefSchema s = prefkeys::Schema();
    for (const char* key :
         {prefkeys::kCoin, prefkeys::kPower, prefkeys::kMaxPower, prefkeys::kSound, prefkeys::kMusic,
          prefkeys::kHigh, prefkeys::kMax, prefkeys::kLevel, prefkeys::kMap, prefkeys::kRemoveAds})
        EXPECT_TRUE(s.keys.count(key)) << key;
    // A bonus added to kAllBonuses is covered here by itself, but a new key constant has to be
    // added to the list above by hand.
    for (TypeBonus b : kAllBonuses) EXPECT_TRUE(s.keys.count(std::string(Name(b)))) << Name(b);
}

// In the second row the true sum is 4294967293, beyond 32 bits, and the result stays at INT32_MAX;
// 5 and -3 show that an ordinary sum is left alone.
TEST(PrefKeys, CountersSaturateInsteadOfWrapping) {
    struct Case {
        int32_t start, delta, result;
    } cases[] = {
        {INT32_MAX, 1, INT32_MAX},  {INT32_MAX - 1, INT32_MAX, INT32_MAX},
        {INT32_MIN, -1, INT32_MIN}, {5, -3, 2},
        {0, INT32_MAX, INT32_MAX},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Extensions::AddSaturated(c.start, c.delta), c.result) << c.start << " + " << c.delta;
    }
}

}  // namespace
}  // namespace game
