// The preference file: round trips, interrupted writes, damaged files and where the file lives.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "engine/platform/FileWrite.h"
#include "tests/ReadableNames.h"
#include "tests/engine/core/EngineFixture.h"

namespace engine {
// Found by argument-dependent lookup for the parameter of InterruptedWrite.
void PrintTo(PrefStore::Stage s, std::ostream* os) {
    *os << (s == PrefStore::Stage::TempWritten ? "TempWritten" : "BeforeRename");
}
}  // namespace engine

namespace engine::test {
namespace {
namespace fs = std::filesystem;

// Each test gets its own TempDir and a preference path inside a "data" folder that the test has
// not made itself. Where a test needs something at that path beforehand, it puts it there through
// dir.Write or the filesystem calls before it constructs a PrefStore, because the store reads the
// file on construction.
class Prefs_ : public EngineFixture {
  protected:
    TempDir dir;
    // Built from dir.path(), so dir has to stay declared above it: members are initialised in the
    // order of declaration.
    fs::path file = dir.path() / "data" / "prefs.json";
    bool Exists(const fs::path& p) { return fs::exists(p); }
    // The += operator appends to the text of the path without adding a separator, so ".tmp" gives
    // "prefs.json.tmp" in the same folder, where /= would give a path below the file.
    fs::path Sibling(const char* suffix) {
        fs::path p = file;
        p += suffix;
        return p;
    }
    // The kept copies of damaged files, oldest first.
    std::vector<fs::path> Damaged() {
        // The data folder must exist when this is called, since directory_iterator throws on a
        // missing one. Folder entries come in no fixed order, so the result is sorted by name;
        // that is oldest first only as long as the suffixes of the copies sort as text in the
        // order they were made.
        std::vector<fs::path> out;
        for (auto& e : fs::directory_iterator(file.parent_path()))
            if (e.path().filename().string().rfind("prefs.json.damaged-", 0) == 0) out.push_back(e.path());
        std::sort(out.begin(), out.end());
        return out;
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
    // The first store has gone out of scope, so what this one returns can only have come from the
    // file. Coin was written as 120 and then -5, which shows that the later write wins and that
    // negative numbers survive.
    PrefStore again(file);
    EXPECT_EQ(again.GetInt("Coin"), -5);
    EXPECT_EQ(again.GetInt("Level"), 7);
    EXPECT_EQ(again.GetInt("Missing", 42), 42);
    // The 42 just returned for the missing key was only a fallback: asking for a value must not
    // create the key.
    EXPECT_FALSE(again.HasKey("Missing"));
    auto j = nlohmann::json::parse(TempDir::Read(file));
    EXPECT_TRUE(j.is_object());
    EXPECT_EQ(j["Coin"], -5);
    EXPECT_FALSE(Exists(Sibling(".tmp")));

    // The game's store works the same way through Prefs.
    Prefs::Open(file);
    EXPECT_EQ(Prefs::GetInt("Level"), 7);
    Prefs::SetInt("Level", 8);
    // A temporary store reads the file afresh, so this checks the disk and not what Prefs holds in
    // memory.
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
    // Makes prefs.json itself a folder. The folder inside it gives the test something to lose if
    // the store removed or replaced what it found.
    fs::create_directories(file / "inside");
    LogCapture log;
    PrefStore store(file);
    EXPECT_EQ(log.Warnings(), 1) << log.Text();
    EXPECT_TRUE(log.Contains(file.string()));
    EXPECT_TRUE(fs::is_directory(file / "inside"));
    EXPECT_TRUE(Damaged().empty());
    // The load has already given the one warning. Both writes fail, yet the count below stays at 1
    // and the last value, 2, is still served from memory.
    EXPECT_FALSE(store.SetInt("Coin", 1)) << "cannot replace a folder";
    EXPECT_FALSE(store.SetInt("Coin", 2));
    EXPECT_EQ(log.Warnings(), 1) << "said once: " << log.Text();
    EXPECT_TRUE(fs::is_directory(file / "inside"));
    EXPECT_EQ(store.GetInt("Coin"), 2);
}

class InterruptedWrite : public Prefs_, public ::testing::WithParamInterface<PrefStore::Stage> {};

TEST_P(InterruptedWrite, LeavesThePreviousFileAndNoTempFile) {
    PrefStore store(file);
    // A good save comes first, so that there is a previous file to compare with, and it is made
    // before the hook is set.
    ASSERT_TRUE(store.SetInt("Coin", 1));
    std::string before = TempDir::Read(file);
    LogCapture log;
    std::vector<PrefStore::Stage> seen;
    // The store calls the hook at each stage of a write, and a false return makes the write fail
    // there. The hook notes the stage before answering, so seen.back() shows that no stage came
    // after the failing one. It refers to the local vector, and is replaced further down before
    // the test ends.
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
    // A file that cannot be written fails each write: said once, not once a write.
    EXPECT_FALSE(store.SetInt("Coin", 4));
    // Level is set for the first time while writes are failing, so at this point it exists only in
    // memory. The later good save has to carry it to the file.
    EXPECT_FALSE(store.SetInt("Level", 5));
    EXPECT_EQ(log.Warnings(), 1) << log.Text();

    // An empty function takes the hook away. The next save writes all the values held and not just
    // the changed one: the file then has Coin 3 and also Level 5.
    store.SetFaultHook({});
    EXPECT_TRUE(store.SetInt("Coin", 3));
    EXPECT_EQ(PrefStore(file).GetInt("Coin"), 3);
    EXPECT_EQ(PrefStore(file).GetInt("Level"), 5) << "the next good write holds what failed before";
    // Once a write has succeeded, a new failure is told again.
    store.SetFaultHook([](PrefStore::Stage s) { return s != GetParam(); });
    // The good save in between has ended the silence, so the count goes from 1 to 2. Without that
    // save this failure would have stayed unreported like the earlier repeats.
    EXPECT_FALSE(store.SetInt("Coin", 6));
    EXPECT_EQ(log.Warnings(), 2) << log.Text();
}

INSTANTIATE_TEST_SUITE_P(Stages, InterruptedWrite,
                         ::testing::Values(PrefStore::Stage::TempWritten, PrefStore::Stage::BeforeRename),
                         testing_names::Printed());

// One damaged file and what must come of it. If keptCoin is set, the test demands that Coin is the
// only key left, so the content of such a case must not hold a second good key; if it is not set,
// nothing at all may be loaded.
struct DamageCase {
    const char* name;
    const char* content;
    const char* mentions;         // besides the file name
    std::optional<int> keptCoin;  // a good key that survives, if any
};
void PrintTo(const DamageCase& c, std::ostream* os) {
    *os << c.name;
}

// Nesting a recursive reader would not survive.
const std::string kDeep =
    "{\"Coin\": 3, \"Deep\": " + std::string(100000, '[') + std::string(100000, ']') + "}";

class DamagedFile : public Prefs_, public ::testing::WithParamInterface<DamageCase> {};

// What was read before a file stops being JSON is kept (a file cut short keeps the coins it got to).
TEST_P(DamagedFile, OneWarningKeptAsideAndDefaults) {
    const DamageCase& c = GetParam();
    dir.Write("data/prefs.json", c.content);
    // Has to be in place before the store is made, because the damage is reported while the
    // constructor loads the file.
    LogCapture log;
    PrefStore store(file);
    ASSERT_EQ(log.entries.size(), 1u) << log.Text();
    EXPECT_EQ(log.entries[0].type, LogType::Warning);
    EXPECT_TRUE(log.Contains(file.string())) << log.Text();
    EXPECT_TRUE(log.Contains(c.mentions)) << log.Text();
    ASSERT_EQ(Damaged().size(), 1u);
    // The copy is compared with the whole original content, so fields that the load dropped can
    // still be found there.
    EXPECT_EQ(TempDir::Read(Damaged()[0]), c.content);
    EXPECT_TRUE(log.Contains(Damaged()[0].string())) << log.Text();
    if (c.keptCoin) {
        // A size of 1 shows that the bad field was dropped, not stored as 0 or as the nearest
        // number that fits.
        EXPECT_EQ(store.values().size(), 1u);
        EXPECT_EQ(store.GetInt("Coin"), *c.keptCoin);
    } else {
        EXPECT_TRUE(store.values().empty());
    }

    // The next start finds a sound file (or none) and says nothing.
    log.Clear();
    // Reads what the first store left behind. If the damaged file were still in place, this store
    // would warn again.
    PrefStore next(file);
    EXPECT_TRUE(log.entries.empty()) << log.Text();
    EXPECT_EQ(next.values(), store.values());
}

// The expected positions count from 1. "{"Coin": 3," has 11 characters, so column 11 is the final
// comma, after which the text ends. In BrokenOnLineThree the third line has two spaces, seven
// characters of "Level" with its quotes and a space, so the 4 that stands where a colon is due is
// in column 11. Whole numbers written as 3.0 or 3e0 still load as 3 but are reported, while 1e10
// does not fit in 32 bits and is dropped. In ObjectField the inner Coin of 9 must not replace the
// outer 3.
INSTANTIATE_TEST_SUITE_P(
    Kinds, DamagedFile,
    ::testing::Values(
        DamageCase{"NotJson", "{\"Coin\": 3,", "not valid JSON at line 1, column 11, after field 'Coin'", 3},
        DamageCase{"CutInAField", "{\"Coin\": 3, \"Level\": ", "in field 'Level'", 3},
        DamageCase{"BrokenOnLineThree", "{\n  \"Coin\": 3,\n  \"Level\" 4\n}",
                   "at line 3, column 11, in field 'Level'", 3},
        DamageCase{"Garbage", "\x01\x02 garbage", "starting from default preferences", std::nullopt},
        DamageCase{"Empty", "", "not valid JSON", std::nullopt},
        DamageCase{"NotAnObject", "[1, 2, 3]", "not a JSON object", std::nullopt},
        DamageCase{"TextField", "{\"Coin\": 3, \"Level\": \"x\"}", "'Level'", 3},
        DamageCase{"FractionField", "{\"Coin\": 3, \"Speed\": 1.5}", "'Speed'", 3},
        DamageCase{"WholeAsReal", "{\"Coin\": 3.0}", "'Coin' 3.0", 3},
        DamageCase{"WholeWithExponent", "{\"Coin\": 3e0, \"Big\": 1e10}", "'Coin' 3e0", 3},
        DamageCase{"TooBig", "{\"Coin\": 3, \"Big\": 99999999999}", "'Big'", 3},
        DamageCase{"HugeUnsigned", "{\"Coin\": 3, \"Huge\": 18446744073709551615}", "'Huge'", 3},
        DamageCase{"NullField", "{\"Coin\": 3, \"N\": null}", "'N'", 3},
        DamageCase{"ObjectField", "{\"Coin\": 3, \"O\": {\"Coin\": 9}}", "'O'", 3},
        DamageCase{"DeepField", kDeep.c_str(), "'Deep'", 3},
        DamageCase{"Scalar", "7", "not a JSON object", std::nullopt},
        DamageCase{"TrailingText", "{\"Coin\": 3} x", "not valid JSON", 3}),
    testing_names::ByName());

// Values outside the application's ranges: one warning naming the file and each field, the file kept aside,
// the repaired values written back.
TEST_F(Prefs_, OutOfRangeValuesAreRepairedOnLoad) {
    // Each entry gives the lowest and the highest value allowed. A value outside goes to the
    // nearer bound, so stock 13 becomes 12 and max -5 becomes 1, unless a third number is given,
    // which is then used instead: flag -1 becomes 1, although the nearer bound is 0. The key
    // "other" has no entry and keeps its -9.
    PrefSchema schema;
    schema.keys["stock"] = {0, 12};
    schema.keys["max"] = {1, INT32_MAX};
    schema.keys["flag"] = {0, 1, 1};
    struct Case {
        const char* key;
        int64_t stored;
        int32_t loaded;
    } cases[] = {
        {"stock", 2147483647, 12},
        {"stock", -2147483648LL, 0},
        {"stock", 13, 12},
        {"stock", 12, 12},
        {"max", 0, 1},
        {"max", -5, 1},
        {"max", 1, 1},
        {"flag", -1, 1},
        {"flag", 7, 1},
        {"flag", 0, 0},
        {"other", -9, -9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.stored));
        // Clears the kept copies of the previous case along with its file; otherwise the count of
        // damaged files below would add up from case to case.
        fs::remove_all(file.parent_path());
        dir.Write("data/prefs.json", "{\"" + std::string(c.key) + "\": " + std::to_string(c.stored) + "}");
        LogCapture log;
        PrefStore store(file, schema);
        EXPECT_EQ(store.GetInt(c.key), c.loaded);
        // The 32-bit value is widened for this comparison, so no stored number is cut down before
        // it is compared.
        const bool repaired = c.loaded != c.stored;
        ASSERT_EQ(log.Warnings(), repaired ? 1 : 0) << log.Text();
        EXPECT_EQ(Damaged().size(), repaired ? 1u : 0u);
        if (!repaired) continue;
        EXPECT_TRUE(log.Contains(file.string())) << log.Text();
        EXPECT_TRUE(log.Contains("'" + std::string(c.key) + "' " + std::to_string(c.stored) + " became " +
                                 std::to_string(c.loaded)))
            << log.Text();
        // The capture is still running and holds the repair warning. Once it is emptied, any entry
        // must come from the second load, which stays silent only if the repaired value reached
        // the file.
        log.Clear();
        EXPECT_EQ(PrefStore(file, schema).GetInt(c.key), c.loaded) << "written back";
        EXPECT_TRUE(log.entries.empty()) << log.Text();
    }
}

// A file of a million unknown keys loads in one pass: the first keys are kept, the rest dropped with one
// message, and the file written back is small again.
TEST_F(Prefs_, UnknownKeysBeyondTheLimitAreDropped) {
    PrefSchema schema;
    schema.keys["coin"] = {0, INT32_MAX};
    schema.maxUnknownKeys = 3;
    std::string text = "{";
    constexpr int kKeys = 1000000;
    // Each key is followed by a comma, which is valid because "coin" closes the object. Being
    // last, the known key is met long after the limit for unknown ones has been reached.
    for (int i = 0; i < kKeys; ++i) text += "\"k" + std::to_string(i) + "\": " + std::to_string(i) + ",";
    text += "\"coin\": 55}";
    dir.Write("data/prefs.json", text);
    LogCapture log;
    PrefStore store(file, schema);
    EXPECT_EQ(store.GetInt("coin"), 55) << "a known key is never dropped";
    // These are k0, k1 and k2, the first three unknown keys, together with coin. The message must
    // therefore count 1000000 - 3 = 999997 dropped keys.
    EXPECT_EQ(store.values().size(), 4u);
    EXPECT_EQ(store.GetInt("k2"), 2);
    ASSERT_EQ(log.Warnings(), 1) << log.Text();
    EXPECT_TRUE(log.Contains(std::to_string(kKeys - 3) + " unknown keys beyond the first 3 were dropped"))
        << log.Text();
    ASSERT_EQ(Damaged().size(), 1u);
    EXPECT_EQ(fs::file_size(Damaged()[0]), text.size()) << "nothing is lost";
    EXPECT_LT(fs::file_size(file), 200u);
}

TEST_F(Prefs_, EveryDamagedFileIsKeptTheFirstAlways) {
    std::vector<std::string> contents;
    // Three rounds more than the limit, so the last ones find all places for copies taken. The
    // number of copies grows by one each round and then stays at the limit, with the first and the
    // latest content among them.
    for (int i = 0; i < PrefStore::kMaxDamagedCopies + 3; ++i) {
        contents.push_back("{\"Coin\": " + std::to_string(i) + ",");
        dir.Write("data/prefs.json", contents.back());
        PrefStore store(file);
        // The fallback is -1 because the first round stores 0: a fallback of 0 would hide a value
        // that was not read.
        EXPECT_EQ(store.GetInt("Coin", -1), i) << "read before the break";
        auto kept = Damaged();
        ASSERT_EQ(kept.size(), std::min<size_t>(contents.size(), PrefStore::kMaxDamagedCopies)) << i;
        EXPECT_EQ(TempDir::Read(kept.front()), contents.front()) << "the first copy is never replaced";
        EXPECT_EQ(TempDir::Read(kept.back()), contents.back()) << "the latest is there";
    }
}

// What stands at the preference path decides whether it is written: only a regular file (also when a link
// names it) or nothing at all. Anything else is left exactly as it was, with one warning.
TEST_F(Prefs_, OnlyARegularFileOrANewPathIsWritten) {
    enum class Kind {
        None,
        Regular,
        Fifo,
        Folder,
        Socket,
        LinkToRegular,
        LinkToMissing,
        LinkToFifo,
        LinkToDevice,
        LinkLoop
    };
    // The text in says is looked up only when written is false, so the cases that are written can
    // leave it null, and the others must set it.
    struct Case {
        const char* name;
        Kind kind;
        bool written;
        const char* says;
    } cases[] = {
        {"nothing", Kind::None, true, nullptr},
        {"regular", Kind::Regular, true, nullptr},
        {"fifo", Kind::Fifo, false, "a FIFO"},
        {"folder", Kind::Folder, false, "a folder"},
        {"socket", Kind::Socket, false, "a socket"},
        {"link to a regular file", Kind::LinkToRegular, true, nullptr},
        {"link to nothing", Kind::LinkToMissing, true, nullptr},
        {"link to a fifo", Kind::LinkToFifo, false, "a FIFO"},
        {"link to /dev/null", Kind::LinkToDevice, false, "a device"},
        {"link loop", Kind::LinkLoop, false, "too many symbolic links"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes links without following them, so the targets outside the folder, such as
        // /dev/null, are not touched.
        fs::remove_all(file.parent_path());
        fs::create_directories(file.parent_path());
        const fs::path real = file.parent_path() / "real.json";
        int sock = -1;
        switch (c.kind) {
            case Kind::None:
                break;
            case Kind::Regular:
                dir.Write("data/prefs.json", "{\"Coin\": 1}");
                break;
            case Kind::Fifo:
                // Opening a FIFO for reading normally blocks until a writer comes, so a store that
                // opened the path before looking at its type would hang here.
                ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0);
                break;
            case Kind::Folder:
                fs::create_directory(file);
                break;
            case Kind::Socket: {
                sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
                sockaddr_un addr{};
                addr.sun_family = AF_UNIX;
                // The address holds the path in a small fixed array. The strict comparison leaves
                // room for the terminating zero that strcpy writes; a long temporary folder name
                // fails here instead of overrunning the array.
                ASSERT_LT(file.string().size(), sizeof addr.sun_path);
                std::strcpy(addr.sun_path, file.c_str());
                // Binding is what creates the socket entry at the preference path. The descriptor
                // is kept open until the end of the case.
                ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
                break;
            }
            case Kind::LinkToRegular:
                dir.Write("data/real.json", "{\"Coin\": 1}");
                fs::create_symlink("real.json", file);
                break;
            case Kind::LinkToMissing:
                // The target does not exist yet. Writing must create it through the link, and the
                // link itself has to stay.
                fs::create_symlink("real.json", file);
                break;
            case Kind::LinkToFifo:
                ASSERT_EQ(::mkfifo(real.c_str(), 0644), 0);
                fs::create_symlink(real, file);
                break;
            case Kind::LinkToDevice:
                fs::create_symlink("/dev/null", file);
                break;
            case Kind::LinkLoop:
                // The two links name each other, so following either one never ends and the system
                // gives up with an error.
                fs::create_symlink("real.json", file);
                fs::create_symlink("prefs.json", real);
                break;
        }
        // Looks at the link itself and not at its target. That is how the later comparison notices
        // a link that was replaced by a regular file.
        const auto before = fs::symlink_status(file).type();
        LogCapture log;
        PrefStore store(file);
        const bool first = store.SetInt("Coin", 2);  // both writes are tried, whatever the first gives
        const bool ok = store.SetInt("Coin", 3) && first;
        EXPECT_EQ(ok, c.written);
        EXPECT_EQ(store.GetInt("Coin"), 3) << "kept in memory either way";
        if (c.written) {
            EXPECT_TRUE(log.entries.empty()) << log.Text();
            EXPECT_EQ(PrefStore(file).GetInt("Coin"), 3);
            if (before != fs::file_type::not_found) {
                EXPECT_EQ(fs::symlink_status(file).type(), before) << "a link stays a link";
            }
        } else {
            // One warning covers the load and both failed writes together.
            EXPECT_EQ(log.Warnings(), 1) << log.Text();
            EXPECT_TRUE(log.Contains(file.string())) << log.Text();
            EXPECT_TRUE(log.Contains(c.says)) << log.Text();
            EXPECT_EQ(fs::symlink_status(file).type(), before) << "left exactly as it was";
        }
        EXPECT_FALSE(Exists(Sibling(".tmp")));
        // A rename onto the target of the link could, given enough rights, replace the device for
        // the whole machine, so this is checked after each case.
        EXPECT_TRUE(fs::is_character_file("/dev/null"));
        if (sock >= 0) ::close(sock);
    }
}

TEST_F(Prefs_, DumpsAndScreenshotsAreWrittenOnlyWhereAPreferenceFileWouldBe) {
    fs::create_directories(file.parent_path());
    ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0);
    // ReplaceFile returns an empty text on success and a description of the problem otherwise, so
    // the checks search the result for the reason.
    EXPECT_NE(ReplaceFile(file, "x").find("a FIFO"), std::string::npos);
    EXPECT_EQ(fs::symlink_status(file).type(), fs::file_type::fifo);
    EXPECT_NE(ReplaceFile("/dev/null", "x").find("a device"), std::string::npos);
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    // A writer that fails leaves the old file and no temporary file.
    const fs::path out = dir.path() / "out.txt";
    ASSERT_EQ(ReplaceFile(out, "old"), "");
    EXPECT_NE(ReplaceFile(out, [](const fs::path&) { return std::string("disk full"); }), "");
    EXPECT_EQ(TempDir::Read(out), "old");
    EXPECT_FALSE(Exists(dir.path() / "out.txt.tmp"));
}

// Puts an environment variable back as it was.
class EnvGuard {
  public:
    // Only the pointer to the name is kept, so the name must outlive the guard, as a literal does.
    // The old value is copied, since a later setenv may change what getenv returned.
    explicit EnvGuard(const char* name) : name_(name) {
        if (const char* v = std::getenv(name)) old_ = v;
    }
    // A variable that was not set is removed again, which is different from setting it to an empty
    // text.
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
    // The guards stand before the first change, so both variables are restored however the test
    // ends.
    EnvGuard xdg("XDG_DATA_HOME"), home("HOME");
    ::setenv("XDG_DATA_HOME", "/srv/data", 1);
    EXPECT_EQ(PrefStore::DefaultPath("shooter"), fs::path("/srv/data/shooter/prefs.json"));
    ::setenv("HOME", "/home/pilot", 1);
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(PrefStore::DefaultPath("shooter"), fs::path("/home/pilot/.local/share/shooter/prefs.json"));
    ::setenv("XDG_DATA_HOME", "", 1);
    // An empty value counts as not set, so the path falls back to the one below HOME.
    EXPECT_EQ(PrefStore::DefaultPath("shooter"), fs::path("/home/pilot/.local/share/shooter/prefs.json"));
    ::setenv("XDG_DATA_HOME", "relative/dir", 1);  // only absolute paths count
    EXPECT_EQ(PrefStore::DefaultPath("shooter"), fs::path("/home/pilot/.local/share/shooter/prefs.json"));
}

}  // namespace
}  // namespace engine::test
