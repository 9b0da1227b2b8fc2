// The preference file: round trips, interrupted writes, damaged files and where the file lives.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "tests/engine/core/EngineFixture.h"

namespace engine::test {
namespace {
namespace fs = std::filesystem;

class Prefs_ : public EngineFixture {
  protected:
    TempDir dir;
    fs::path file = dir.path() / "data" / "prefs.json";
    bool Exists(const fs::path& p) { return fs::exists(p); }
    fs::path Sibling(const char* suffix) {
        fs::path p = file;
        p += suffix;
        return p;
    }
};

TEST_F(Prefs_, ValuesSurviveAReopen) {
    {
        PrefStore store(file);
        EXPECT_TRUE(store.values().empty());
        EXPECT_TRUE(store.SetInt("Coin", 120));
        EXPECT_TRUE(store.SetInt("Level", 7));
        EXPECT_TRUE(store.SetInt("Coin", -5));
    }
    PrefStore again(file);
    EXPECT_EQ(again.GetInt("Coin"), -5);
    EXPECT_EQ(again.GetInt("Level"), 7);
    EXPECT_EQ(again.GetInt("Missing", 42), 42);
    EXPECT_FALSE(again.HasKey("Missing"));
    auto j = nlohmann::json::parse(TempDir::Read(file));
    EXPECT_TRUE(j.is_object());
    EXPECT_EQ(j["Coin"], -5);
    EXPECT_FALSE(Exists(Sibling(".tmp")));

    // The game's store works the same way through Prefs.
    Prefs::Open(file);
    EXPECT_EQ(Prefs::GetInt("Level"), 7);
    Prefs::SetInt("Level", 8);
    EXPECT_EQ(PrefStore(file).GetInt("Level"), 8);
    Prefs::OpenInMemory();
    Prefs::SetInt("Level", 9);
    EXPECT_EQ(PrefStore(file).GetInt("Level"), 8) << "in memory writes nothing";
}

TEST_F(Prefs_, AMissingFileIsEmptyAndSilent) {
    LogCapture log;
    PrefStore store(dir.path() / "nothing-here.json");
    EXPECT_TRUE(store.values().empty());
    EXPECT_TRUE(log.entries.empty()) << log.Text();
}

TEST_F(Prefs_, AFolderInPlaceOfTheFileIsLeftAlone) {
    fs::create_directories(file / "inside");
    LogCapture log;
    PrefStore store(file);
    EXPECT_EQ(log.Warnings(), 1) << log.Text();
    EXPECT_TRUE(log.Contains(file.string()));
    EXPECT_TRUE(fs::is_directory(file / "inside"));
    EXPECT_FALSE(Exists(Sibling(".damaged")));
    EXPECT_FALSE(store.SetInt("Coin", 1)) << "cannot replace a folder";
    EXPECT_TRUE(fs::is_directory(file / "inside"));
    EXPECT_EQ(store.GetInt("Coin"), 1);
}

class InterruptedWrite : public Prefs_, public ::testing::WithParamInterface<PrefStore::Stage> {};

TEST_P(InterruptedWrite, LeavesThePreviousFileAndNoTempFile) {
    PrefStore store(file);
    ASSERT_TRUE(store.SetInt("Coin", 1));
    std::string before = TempDir::Read(file);
    LogCapture log;
    std::vector<PrefStore::Stage> seen;
    store.SetFaultHook([&seen](PrefStore::Stage s) {
        seen.push_back(s);
        return s != GetParam();
    });
    EXPECT_FALSE(store.SetInt("Coin", 2));
    EXPECT_EQ(seen.back(), GetParam()) << "the write stopped at the failing stage";
    EXPECT_EQ(TempDir::Read(file), before);
    EXPECT_FALSE(Exists(Sibling(".tmp")));
    EXPECT_EQ(store.GetInt("Coin"), 2) << "the value is kept in memory";
    EXPECT_EQ(log.Warnings(), 1) << log.Text();
    EXPECT_TRUE(log.Contains(file.string()));

    store.SetFaultHook({});
    EXPECT_TRUE(store.SetInt("Coin", 3));
    EXPECT_EQ(PrefStore(file).GetInt("Coin"), 3);
}

INSTANTIATE_TEST_SUITE_P(Stages, InterruptedWrite,
                         ::testing::Values(PrefStore::Stage::TempWritten, PrefStore::Stage::BeforeRename),
                         [](const auto& info) {
                             return std::string(info.param == PrefStore::Stage::TempWritten ? "TempWritten"
                                                                                            : "BeforeRename");
                         });

struct DamageCase {
    const char* name;
    const char* content;
    const char* mentions;         // besides the file name
    std::optional<int> keptCoin;  // a good key that survives, if any
};

class DamagedFile : public Prefs_, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedFile, OneWarningKeptAsideAndDefaults) {
    const DamageCase& c = GetParam();
    dir.Write("data/prefs.json", c.content);
    LogCapture log;
    PrefStore store(file);
    ASSERT_EQ(log.entries.size(), 1u) << log.Text();
    EXPECT_EQ(log.entries[0].type, LogType::Warning);
    EXPECT_TRUE(log.Contains(file.string())) << log.Text();
    EXPECT_TRUE(log.Contains(c.mentions)) << log.Text();
    ASSERT_TRUE(Exists(Sibling(".damaged")));
    EXPECT_EQ(TempDir::Read(Sibling(".damaged")), c.content);
    if (c.keptCoin) {
        EXPECT_EQ(store.values().size(), 1u);
        EXPECT_EQ(store.GetInt("Coin"), *c.keptCoin);
    } else {
        EXPECT_TRUE(store.values().empty());
    }

    // The next start finds a sound file (or none) and says nothing.
    log.Clear();
    PrefStore next(file);
    EXPECT_TRUE(log.entries.empty()) << log.Text();
    EXPECT_EQ(next.values(), store.values());
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, DamagedFile,
    ::testing::Values(DamageCase{"NotJson", "{\"Coin\": 3,", "not valid JSON", std::nullopt},
                      DamageCase{"Empty", "", "not valid JSON", std::nullopt},
                      DamageCase{"NotAnObject", "[1, 2, 3]", "not a JSON object", std::nullopt},
                      DamageCase{"TextField", "{\"Coin\": 3, \"Level\": \"x\"}", "'Level'", 3},
                      DamageCase{"FractionField", "{\"Coin\": 3, \"Speed\": 1.5}", "'Speed'", 3},
                      DamageCase{"TooBig", "{\"Coin\": 3, \"Big\": 99999999999}", "'Big'", 3},
                      DamageCase{"HugeUnsigned", "{\"Coin\": 3, \"Huge\": 18446744073709551615}", "'Huge'",
                                 3}),
    [](const auto& info) { return std::string(info.param.name); });

// Puts an environment variable back as it was.
class EnvGuard {
  public:
    explicit EnvGuard(const char* name) : name_(name) {
        if (const char* v = std::getenv(name)) old_ = v;
    }
    ~EnvGuard() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

  private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST_F(Prefs_, DefaultPathHonoursXdgDataHome) {
    EnvGuard xdg("XDG_DATA_HOME"), home("HOME");
    ::setenv("XDG_DATA_HOME", "/srv/data", 1);
    EXPECT_EQ(PrefStore::DefaultPath(), fs::path("/srv/data/starflock/prefs.json"));
    ::setenv("HOME", "/home/pilot", 1);
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(PrefStore::DefaultPath(), fs::path("/home/pilot/.local/share/starflock/prefs.json"));
    ::setenv("XDG_DATA_HOME", "", 1);
    EXPECT_EQ(PrefStore::DefaultPath(), fs::path("/home/pilot/.local/share/starflock/prefs.json"));
    ::setenv("XDG_DATA_HOME", "relative/dir", 1);  // only absolute paths count
    EXPECT_EQ(PrefStore::DefaultPath(), fs::path("/home/pilot/.local/share/starflock/prefs.json"));
}

}  // namespace
}  // namespace engine::test
