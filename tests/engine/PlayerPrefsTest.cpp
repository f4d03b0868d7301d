#include "engine/PlayerPrefs.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "engine/Log.h"
#include "engine/WallClock.h"
#include "support/LogCapture.h"
#include "support/TestEnvironment.h"

namespace fs = std::filesystem;
using engine::PreferenceStore;

namespace {

std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::vector<std::string> FolderListing(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& item : fs::directory_iterator(dir))
        names.push_back(item.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

unsigned ModeOf(const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

class UmaskGuard {
  public:
    explicit UmaskGuard(mode_t mask) : old_(::umask(mask)) {}
    ~UmaskGuard() { ::umask(old_); }

  private:
    mode_t old_;
};

class PrefsFileTest : public ::testing::Test {
  protected:
    testsupport::TempDir dir;
    fs::path file = dir.path() / "prefs.json";
};

std::string AllBytes() {
    std::string s;
    for (int b = 0; b < 256; ++b)
        s += static_cast<char>(b);
    return s;
}

// Strings a caller may hand over: JSON texts, Chinese, control bytes, and bytes that are not UTF-8.
const std::vector<std::string>& AwkwardStrings() {
    static const std::vector<std::string> strings = {
        "",
        "5",
        "{\"board\":[[0,1],[1,0]],\"name\":\"a\\\"b\\\\c\",\"nl\":\"x\\ny\"}",
        "分数已保存，等级提升",
        "emoji 🧩 and \t tab \r\n newline",
        std::string("nul\0inside", 10),
        AllBytes(),
        "\xff",
        "\xc0\x80",          // overlong NUL
        "\xed\xa0\x80",      // a UTF-16 surrogate
        "\xe4\xb8",          // a Chinese character cut short
        "\xf4\x90\x80\x80",  // past U+10FFFF
        "ok\x80",
    };
    return strings;
}

}  // namespace

// [SECTION] Values

TEST_F(PrefsFileTest, StringsAndIntsRoundTripAsTheTypeTheyWere) {
    {
        PreferenceStore store(file);
        store.SetString("as_text", "5");
        store.SetInt("as_int", 5);
        for (int v : {0, -1, INT_MIN, INT_MAX})
            store.SetInt("int" + std::to_string(v), v);
        int i = 0;
        for (const auto& s : AwkwardStrings()) {
            store.SetString("value" + std::to_string(i++), s);
            store.SetString(s, "as key");
        }
        ASSERT_TRUE(store.Save());
    }
    PreferenceStore loaded(file);
    ASSERT_FALSE(loaded.Load().has_value());
    EXPECT_EQ(loaded.GetString("as_text"), "5");
    EXPECT_EQ(loaded.GetInt("as_text", -7), -7);
    EXPECT_EQ(loaded.GetInt("as_int"), 5);
    EXPECT_EQ(loaded.GetString("as_int", "default"), "default");
    EXPECT_EQ(loaded.GetInt("int" + std::to_string(INT_MIN)), INT_MIN);
    EXPECT_EQ(loaded.GetInt("int" + std::to_string(INT_MAX)), INT_MAX);
    for (size_t i = 0; i < AwkwardStrings().size(); ++i) {
        const auto& s = AwkwardStrings()[i];
        EXPECT_EQ(loaded.GetString("value" + std::to_string(i)), s) << i;
        EXPECT_EQ(loaded.GetString(s), "as key") << i;
    }

    PreferenceStore again(file);
    again.Load();
    again.SetInt("as_int", 5);  // nothing changed: the file is stable under load and save
    std::string before = ReadBytes(file);
    ASSERT_TRUE(again.Save());
    EXPECT_EQ(ReadBytes(file), before);
}

TEST(PreferenceStoreTest, MismatchedOrMissingKeysReadTheDefault) {
    PreferenceStore store{fs::path()};
    store.SetInt("n", 3);
    store.SetString("s", "three");
    EXPECT_EQ(store.GetString("n", "d"), "d");
    EXPECT_EQ(store.GetInt("s", 9), 9);
    EXPECT_EQ(store.GetInt("missing", 4), 4);
    store.SetString("n", "now text");  // a key holds one value, of the type last set
    EXPECT_EQ(store.GetInt("n", -1), -1);
    EXPECT_EQ(store.GetString("n"), "now text");
    store.DeleteKey("n");
    EXPECT_FALSE(store.HasKey("n"));
    EXPECT_TRUE(store.HasKey("s"));
    store.DeleteAll();
    EXPECT_TRUE(store.values().empty());
}

// [SECTION] Bad files

namespace {
std::string ValidFile() {
    PreferenceStore store{fs::path()};
    store.SetInt("LEVEL", 12);
    store.SetString("KEY_GUEST_INFO_classicpuzzle", "{\"score\":40,\"名字\":\"玩家\"}");
    store.SetString("raw", "\xff\xfe");
    return store.Serialize();
}

std::vector<std::pair<std::string, std::string>> BadFiles() {
    std::vector<std::pair<std::string, std::string>> cases = {
        {"zeros", std::string(4096, '\0')},
        {"garbage", "\x89PNG\r\n\x1a\n not a store"},
        {"not an object", "[]"},
        {"null", "null"},
        {"number", "5"},
        {"empty object", "{}"},
        {"newer version", R"({"version":2,"values":[]})"},
        {"version as text", R"({"version":"1","values":[]})"},
        {"no values", R"({"version":1})"},
        {"values as object", R"({"version":1,"values":{"a":1}})"},
        {"extra field", R"({"version":1,"values":[],"more":0})"},
        {"entry not an object", R"({"version":1,"values":[["a",1]]})"},
        {"entry without key", R"({"version":1,"values":[{"int":1}]})"},
        {"entry without value", R"({"version":1,"values":[{"key":"a"}]})"},
        {"key not a string", R"({"version":1,"values":[{"key":1,"int":1}]})"},
        {"float", R"({"version":1,"values":[{"key":"a","int":1.5}]})"},
        {"int too large", R"({"version":1,"values":[{"key":"a","int":2147483648}]})"},
        {"int too small", R"({"version":1,"values":[{"key":"a","int":-2147483649}]})"},
        {"bool", R"({"version":1,"values":[{"key":"a","int":true}]})"},
        {"null string", R"({"version":1,"values":[{"key":"a","string":null}]})"},
        {"two values", R"({"version":1,"values":[{"key":"a","int":1,"string":"x"}]})"},
        {"key and keyHex", R"({"version":1,"values":[{"key":"a","keyHex":"61","int":1}]})"},
        {"odd hex", R"({"version":1,"values":[{"key":"a","stringHex":"616"}]})"},
        {"bad hex digit", R"({"version":1,"values":[{"key":"a","stringHex":"6g"}]})"},
        {"duplicate key", R"({"version":1,"values":[{"key":"a","int":1},{"keyHex":"61","int":2}]})"},
        {"invalid UTF-8 in the file", "{\"version\":1,\"values\":[{\"key\":\"a\",\"string\":\"\xff\"}]}"},
    };
    const std::string valid = ValidFile();
    for (size_t n = 0; n < valid.size(); ++n)
        cases.emplace_back("first " + std::to_string(n) + " bytes", valid.substr(0, n));
    return cases;
}
}  // namespace

TEST(PreferenceStoreBadFileTest, IsMovedAsideByteForByteAndTheStoreStartsEmpty) {
    engine::WallClock::Fix(1797981300, 0);  // 2026-12-22 23:15:00 UTC
    for (const auto& [name, bytes] : BadFiles()) {
        SCOPED_TRACE(name);
        testsupport::TempDir dir;
        fs::path file = dir.path() / "prefs.json";
        WriteBytes(file, bytes);
        PreferenceStore store(file);
        store.SetInt("stale", 1);
        testsupport::LogCapture log;

        auto aside = store.Load();

        fs::path expected = dir.path() / "prefs.json.corrupt-20261222T231500Z";
        ASSERT_EQ(aside, expected);
        EXPECT_EQ(ReadBytes(expected), bytes);
        EXPECT_FALSE(fs::exists(file));
        EXPECT_TRUE(store.values().empty());
        EXPECT_TRUE(log.Contains(file.string()) && log.Contains(expected.string()));
        EXPECT_EQ(fs::status(expected).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write)
            << "a kept copy may hold a token: owner only";
    }
}

TEST_F(PrefsFileTest, MovingAsideNeverOverwritesAnEarlierCopy) {
    engine::WallClock::Fix(1797981300, 0);
    const fs::path first = dir.path() / "prefs.json.corrupt-20261222T231500Z";
    for (int round = 0; round < 3; ++round) {
        WriteBytes(file, "broken " + std::to_string(round));
        PreferenceStore store(file);
        auto aside = store.Load();
        ASSERT_TRUE(aside.has_value());
        EXPECT_EQ(*aside, round == 0 ? first : fs::path(first.string() + "-" + std::to_string(round)));
    }
    EXPECT_EQ(ReadBytes(first), "broken 0");
    EXPECT_EQ(ReadBytes(first.string() + "-2"), "broken 2");

    // The store is usable afterwards and leaves the copies alone.
    PreferenceStore store(file);
    EXPECT_FALSE(store.Load().has_value());
    store.SetInt("LEVEL", 2);
    ASSERT_TRUE(store.Save());
    EXPECT_EQ(FolderListing(dir.path()).size(), 4u);
}

TEST_F(PrefsFileTest, MissingFileIsAnEmptyStoreAndStaleTemporariesAreRemoved) {
    WriteBytes(dir.path() / ".prefs.json.tmp-a1B2c3", "left by a killed save");
    WriteBytes(dir.path() / ".other.json.tmp-a1B2c3", "someone else's");
    PreferenceStore store(file);
    EXPECT_FALSE(store.Load().has_value());
    EXPECT_TRUE(store.values().empty());
    EXPECT_EQ(FolderListing(dir.path()), std::vector<std::string>{".other.json.tmp-a1B2c3"});
}

// A file we cannot read may be good data behind a fixable problem: never moved, never replaced.
TEST_F(PrefsFileTest, UnreadableFileIsKeptAndNotSavedOver) {
    fs::create_directory(file);  // unreadable as a file, whoever runs the test
    WriteBytes(file / "inside", "keep");
    PreferenceStore store(file);
    testsupport::LogCapture log;

    EXPECT_FALSE(store.Load().has_value());
    EXPECT_TRUE(store.values().empty());
    EXPECT_TRUE(log.Contains(file.string()));
    store.SetInt("LEVEL", 3);
    EXPECT_FALSE(store.Save());
    EXPECT_TRUE(log.Contains("not saving over " + file.string()));
    EXPECT_EQ(ReadBytes(file / "inside"), "keep");
    EXPECT_EQ(store.GetInt("LEVEL"), 3);

    // Once the problem is fixed, a new Load() lifts the refusal.
    fs::remove_all(file);
    store.Load();
    store.SetInt("LEVEL", 4);
    EXPECT_TRUE(store.Save());
}

TEST_F(PrefsFileTest, FileWithoutReadPermissionIsKept) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
    WriteBytes(file, ValidFile());
    fs::permissions(file, fs::perms::none);
    PreferenceStore store(file);
    EXPECT_FALSE(store.Load().has_value());
    EXPECT_FALSE(store.Save());
    fs::permissions(file, fs::perms::owner_read);
    EXPECT_EQ(ReadBytes(file), ValidFile());
}

// [SECTION] Saving

TEST_F(PrefsFileTest, SavedFileIsOwnerOnlyWhateverTheUmask) {
    for (mode_t mask : {0000, 0022, 0277}) {
        SCOPED_TRACE(mask);
        fs::remove(file);
        UmaskGuard guard(mask);
        PreferenceStore store(file);
        store.SetString("SdkLogin_Token_Key", "token");
        ASSERT_TRUE(store.Save());
        EXPECT_EQ(ModeOf(file), 0600u);

        fs::permissions(file, fs::perms::all);  // an old file readable by everyone is tightened
        ASSERT_TRUE(store.Save());
        EXPECT_EQ(ModeOf(file), 0600u);
    }
    EXPECT_EQ(FolderListing(dir.path()), std::vector<std::string>{"prefs.json"});
}

TEST_F(PrefsFileTest, SaveIntoAPathThatCannotHoldAFileFails) {
    WriteBytes(dir.path() / "plainfile", "x");
    PreferenceStore store(dir.path() / "plainfile" / "prefs.json");
    store.SetInt("LEVEL", 5);
    testsupport::LogCapture log;
    EXPECT_FALSE(store.Save());
    EXPECT_TRUE(log.Contains((dir.path() / "plainfile").string()));
    EXPECT_TRUE(log.Contains(std::strerror(ENOTDIR)));
    EXPECT_EQ(store.GetInt("LEVEL"), 5);
}

namespace {
// Makes writes past `bytes` fail with EFBIG, for root too.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }

  private:
    rlimit old_{};
    void (*oldHandler_)(int);
};
}  // namespace

TEST_F(PrefsFileTest, FailedWriteKeepsTheOldFileAndTheValuesInMemory) {
    PreferenceStore store(file);
    store.SetString("record", "old");
    ASSERT_TRUE(store.Save());
    const std::string old = ReadBytes(file);
    store.SetString("record", std::string(100000, 'n'));
    testsupport::LogCapture log;
    bool saved;
    {
        FileSizeLimit limit(4096);  // the first write is cut short, the next one fails
        saved = store.Save();
    }
    EXPECT_FALSE(saved);
    EXPECT_TRUE(log.Contains(file.string()));
    EXPECT_TRUE(log.Contains(std::strerror(EFBIG)));
    EXPECT_EQ(ReadBytes(file), old);
    EXPECT_EQ(FolderListing(dir.path()), std::vector<std::string>{"prefs.json"});
    EXPECT_EQ(store.GetString("record").size(), 100000u);
    EXPECT_TRUE(store.Save());
}

// [SECTION] Facade

TEST(PlayerPrefsTest, WithoutAStoreKeepsValuesInMemoryAndSaveFails) {
    testsupport::LogCapture log;
    engine::PlayerPrefs::SetInt("LEVEL", 7);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("LEVEL"), 7);
    EXPECT_FALSE(engine::PlayerPrefs::Save());
    EXPECT_EQ(log.Count("no store"), 2);  // once when made, once for the save

    engine::PlayerPrefs::Use(nullptr);
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("LEVEL"));
}

TEST_F(PrefsFileTest, FacadeWritesThroughTheStoreInUse) {
    auto store = std::make_shared<PreferenceStore>(file);
    engine::PlayerPrefs::Use(store);
    engine::PlayerPrefs::SetString("Privacy_Key", "1");
    ASSERT_TRUE(engine::PlayerPrefs::Save());
    PreferenceStore loaded(file);
    loaded.Load();
    EXPECT_EQ(loaded.GetString("Privacy_Key"), "1");
    EXPECT_EQ(&engine::PlayerPrefs::Store(), store.get());
}

// [SECTION] Data folder

namespace {
class EnvironmentGuard {
  public:
    explicit EnvironmentGuard(std::vector<std::string> names) {
        for (auto& name : names) {
            const char* value = std::getenv(name.c_str());
            saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
    }
    ~EnvironmentGuard() {
        for (auto& [name, value] : saved_)
            Set(name, value);
    }
    static void Set(const std::string& name, const std::optional<std::string>& value) {
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }

  private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};
}  // namespace

TEST(ResolveDataDirectoryTest, PicksTheFirstUsableSourceAndMakesItOwnerOnly) {
    struct Case {
        const char* name;
        std::string explicitDir;  // relative to the test folder
        std::optional<std::string> xdg;
        std::optional<std::string> home;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"explicit wins", "given/deep", "/xdg", "/home", "given/deep"},
        {"XDG_DATA_HOME", "", "xdg", "home", "xdg/puzzle"},
        {"relative XDG_DATA_HOME is ignored", "", "relative/xdg", "home", "home/.local/share/puzzle"},
        {"empty XDG_DATA_HOME is ignored", "", "", "home", "home/.local/share/puzzle"},
        {"HOME", "", std::nullopt, "home", "home/.local/share/puzzle"},
    };
    EnvironmentGuard guard({"XDG_DATA_HOME", "HOME"});
    UmaskGuard mask(0022);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        auto absolute = [&](const std::optional<std::string>& v) -> std::optional<std::string> {
            if (!v || v->empty() || v->front() == '/' || v->starts_with("relative")) return v;
            return (dir.path() / *v).string();
        };
        EnvironmentGuard::Set("XDG_DATA_HOME", absolute(c.xdg));
        EnvironmentGuard::Set("HOME", absolute(c.home));
        std::string given = c.explicitDir.empty() ? "" : (dir.path() / c.explicitDir).string();

        fs::path result = engine::ResolveDataDirectory(given, "puzzle");

        EXPECT_EQ(result, dir.path() / c.expected);
        EXPECT_TRUE(fs::is_directory(result));
        EXPECT_EQ(ModeOf(result), 0700u);
        EXPECT_EQ(ModeOf(result.parent_path()), 0700u);  // parents made here too
    }
}

TEST(ResolveDataDirectoryTest, ExistingFolderIsUsedAsItIs) {
    testsupport::TempDir dir;
    fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    EXPECT_EQ(engine::ResolveDataDirectory(dir.path().string(), "puzzle"), dir.path());
    EXPECT_EQ(ModeOf(dir.path()), 0750u);
}

TEST(ResolveDataDirectoryTest, ThrowsWhenNoFolderCanBeMade) {
    EnvironmentGuard guard({"XDG_DATA_HOME", "HOME"});
    ::unsetenv("XDG_DATA_HOME");
    ::unsetenv("HOME");
    EXPECT_THROW(engine::ResolveDataDirectory("", "puzzle"), std::runtime_error);
    ::setenv("HOME", "relative/home", 1);
    EXPECT_THROW(engine::ResolveDataDirectory("", "puzzle"), std::runtime_error);

    testsupport::TempDir dir;
    WriteBytes(dir.path() / "file", "x");
    try {
        engine::ResolveDataDirectory((dir.path() / "file" / "data").string(), "puzzle");
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find((dir.path() / "file").string()), std::string::npos) << e.what();
    }
    ::setenv("HOME", dir.path().c_str(), 1);
    EXPECT_THROW(engine::ResolveDataDirectory("", "../escape"), std::invalid_argument);
}

TEST(PreferenceStoreSerializeTest, KeptFragmentsGiveTheSameTextAsAFreshEncoding) {
    PreferenceStore store("");
    PreferenceStore fresh("");
    auto both = [&](auto&& fn) {
        fn(store);
        fn(fresh);
    };
    both([](PreferenceStore& s) {
        s.SetString("b", "one");
        s.SetInt("a", 1);
        s.SetString("\xff\xfe", "bytes");
    });
    (void)store.Serialize();  // fills the kept fragments
    both([](PreferenceStore& s) {
        s.SetString("b", "two \"quoted\"");
        s.SetInt("c", -5);
        s.DeleteKey("a");
    });
    PreferenceStore rebuilt("");
    for (const auto& [k, v] : fresh.values()) {
        if (const auto* text = std::get_if<std::string>(&v))
            rebuilt.SetString(k, *text);
        else
            rebuilt.SetInt(k, std::get<int>(v));
    }
    EXPECT_EQ(store.Serialize(), rebuilt.Serialize());
    EXPECT_EQ(PreferenceStore::Parse(store.Serialize()), fresh.values());
    both([](PreferenceStore& s) { s.DeleteAll(); });
    EXPECT_EQ(store.Serialize(), R"({"version":1,"values":[]})");
}

TEST_F(PrefsFileTest, ASaveWithNothingChangedWritesNothing) {
    PreferenceStore store(file);
    store.Load();
    store.SetString("record", "a");
    store.SetInt("level", 3);
    ASSERT_TRUE(store.Save());
    const std::string saved = ReadBytes(file);
    WriteBytes(file, saved + " ");  // a mark that any write would remove
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    store.SetString("record", "a");
    store.SetInt("level", 3);
    EXPECT_TRUE(store.Save());
    EXPECT_EQ(ReadBytes(file), saved + " ") << "the same values again: nothing to write";
    store.SetString("record", "b");
    ASSERT_TRUE(store.Save());
    PreferenceStore disk(file);
    disk.Load();
    EXPECT_EQ(disk.GetString("record"), "b");
    EXPECT_EQ(disk.GetInt("level"), 3);
}
