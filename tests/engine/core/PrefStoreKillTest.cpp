// The preference file survives the game being killed at any moment while it writes: 200 times a child process
// writes coins, a purchase and the sound switch in a loop and is killed with SIGKILL at a random moment; each
// time the file must be valid and hold one complete write, never older than the one before.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

#include "tests/engine/core/EngineFixture.h"

namespace engine::test {
namespace {
namespace fs = std::filesystem;

struct Snapshot {
    int coin = 0, stock = 0, sound = 0;
};

// The child's loop: round k writes coin = k, then stock = k, then sound = k % 2, each one a whole save.
[[noreturn]] void WriteForever(const fs::path& file) {
    Log::SetStderr(false);
    PrefStore store(file);
    for (int k = store.GetInt("coin") + 1;; ++k) {
        store.SetInt("coin", k);
        store.SetInt("stock", k);
        store.SetInt("sound", k % 2);
    }
}

// A complete save never shows a purchase before the coins of its round, nor a switch other than 0 or 1.
bool IsCompleteSave(const Snapshot& s) {
    return s.stock <= s.coin && (s.sound == 0 || s.sound == 1);
}

TEST(PrefStoreKill, EveryKillLeavesTheOldOrTheNewValues) {
    TempDir dir;
    const fs::path file = dir.path() / "prefs.json";
    std::mt19937 rng(20261224);
    std::uniform_int_distribution<int> delayUs(0, 4000);
    Snapshot last;
    for (int round = 0; round < 200; ++round) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) WriteForever(file);
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
        ASSERT_EQ(kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "round " << round << ": the writer ended by itself";

        Snapshot now;
        if (fs::exists(file)) {
            auto j = nlohmann::json::parse(TempDir::Read(file), nullptr, false);
            ASSERT_FALSE(j.is_discarded()) << "round " << round << ": the file is not valid JSON";
            ASSERT_TRUE(j.is_object()) << "round " << round;
            now = {j.value("coin", 0), j.value("stock", 0), j.value("sound", 0)};
        }
        EXPECT_TRUE(IsCompleteSave(now)) << "round " << round << ": coin " << now.coin << ", stock "
                                         << now.stock << ", sound " << now.sound << " is no complete save";
        EXPECT_GE(now.coin, last.coin) << "round " << round << ": a save was lost";
        EXPECT_GE(now.stock, last.stock) << "round " << round << ": a save was lost";
        last = now;
        // What the store reads back must be the file as it stands: a later round continues from it.
        PrefStore reopened(file);
        EXPECT_EQ(reopened.GetInt("coin"), now.coin) << "round " << round;
    }
    EXPECT_GT(last.coin, 0) << "no write ever completed";
}

}  // namespace
}  // namespace engine::test
