// The SQLite preferences store against real files in a temporary folder.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "PrefsTestDir.h"
#include "platform/Clock.h"
#include "platform/Log.h"
#include "platform/prefs/SqlitePreferences.h"

namespace {

using engine::MakeSqlitePreferences;
using engine::Preferences;

// Reads raw bytes, so contents compare exactly. A file that cannot be opened yields an empty
// string rather than an error.
std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}
// Replaces any earlier content. The temporary stream is closed at the end of the statement, so the
// bytes are in the file before a store opens it on the next line.
void WriteFile(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

// Directory iteration has no fixed order, so the names are sorted to allow comparison with a
// literal list.
std::vector<std::string> Listing(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Captures the log for one test and pins the wall clock, so moved-aside names are predictable.
class PrefsSqliteTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::SetClock(std::make_unique<engine::FakeClock>());  // 2026-01-01 00:00:00 UTC
        // The sink captures this fixture and appends to its log, so TearDown must put the old sink
        // back before the fixture is destroyed.
        _oldSink = engine::SetLogSink([this](engine::LogLevel, std::string_view m) { log.emplace_back(m); });
    }
    void TearDown() override {
        engine::SetLogSink(std::move(_oldSink));
        engine::SetClock(nullptr);
    }
    std::unique_ptr<Preferences> Open(engine::SqlitePreferencesOptions o = {}) {
        return MakeSqlitePreferences(file, o);
    }
    std::string AllLog() const {
        std::string s;
        for (auto& l : log) s += l + "\n";
        return s;
    }

    // Declared before file, which is built from it. Stores opened in a test body are locals and
    // close before the fixture goes, so their last writes still find the folder.
    PrefsTestDir dir;
    std::filesystem::path file = dir / "prefs.sqlite";
    std::vector<std::string> log;

private:
    engine::LogSink _oldSink;
};

// What one key should read as, in every kind.
struct Expect {
    std::string key;
    std::optional<int> i;
    std::optional<float> f;
    std::optional<std::string> s;
};

// Asks for each key in all three kinds, so a value stored as an int must not also be readable as a
// float or a string.
void CheckAll(const Preferences& p, const std::vector<Expect>& table, const char* when) {
    for (auto& e : table) {
        SCOPED_TRACE(std::string(when) + " key " + e.key);
        // The optionals are tested for presence, not value, so a stored zero would still count as
        // an existing key.
        EXPECT_EQ(p.HasKey(e.key), e.i || e.f || e.s);
        EXPECT_EQ(p.FindInt(e.key), e.i);
        EXPECT_EQ(p.FindString(e.key), e.s);
        auto f = p.FindFloat(e.key);
        ASSERT_EQ(f.has_value(), e.f.has_value());
        // NaN is unequal to itself and needs its own check. The assertion above ensures that e.f
        // has a value whenever f does.
        if (f && std::isnan(*e.f)) {
            EXPECT_TRUE(std::isnan(*f));
        } else if (f) {
            // No tolerance: 0.1f must come back as the very same float.
            EXPECT_EQ(*f, *e.f);
        }
    }
}

TEST_F(PrefsSqliteTest, KindsOverwritesAndOddValuesSurviveReopen) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The explicit length keeps the NUL and the b after it; without it the string would end at
    // "a".
    const std::string withNul("a\0b", 3);
    const std::string big(100'000, 'x');
    {
        auto p = Open();
        p->SetInt("int", 42);
        p->SetInt("min", std::numeric_limits<int>::min());
        p->SetInt("max", std::numeric_limits<int>::max());
        p->SetFloat("float", 0.1f);
        p->SetFloat("nan", nan);
        p->SetFloat("-inf", -inf);
        p->SetString("str", "hello");
        p->SetString("empty", "");
        p->SetString("nul", withNul);
        p->SetString("big", big);
        p->SetString("IT:所持品", "花束/レコード");
        p->SetString("", "empty key");
        // Overwrites change the kind; reads of the old kind then answer none.
        p->SetInt("int→str", 1);
        p->SetString("int→str", "one");
        p->SetString("str→float", "x");
        p->SetFloat("str→float", 2.5f);
        p->SetFloat("float→int", 1.5f);
        p->SetInt("float→int", 7);
        p->SetInt("twice", 1);
        p->Save();
        p->SetInt("twice", 2);  // changed after a flush: the destructor writes it
    }
    std::vector<Expect> table = {
        {"int", 42, {}, {}},
        {"min", std::numeric_limits<int>::min(), {}, {}},
        {"max", std::numeric_limits<int>::max(), {}, {}},
        {"float", {}, 0.1f, {}},
        {"nan", {}, nan, {}},
        {"-inf", {}, -inf, {}},
        {"str", {}, {}, "hello"},
        {"empty", {}, {}, ""},
        {"nul", {}, {}, withNul},
        {"big", {}, {}, big},
        {"IT:所持品", {}, {}, "花束/レコード"},
        {"", {}, {}, "empty key"},
        {"int→str", {}, {}, "one"},
        {"str→float", {}, 2.5f, {}},
        {"float→int", 7, {}, {}},
        {"twice", 2, {}, {}},
        {"absent", {}, {}, {}},
    };
    auto p = Open();
    CheckAll(*p, table, "after reopen");
    EXPECT_EQ(p->GetInt("absent", -1), -1);
    EXPECT_EQ(p->GetString("absent", "d"), "d");
    // All rows but "absent" are stored keys, so 17 rows give 16. A key that changed kind must be
    // listed once, not once per kind.
    EXPECT_EQ(p->Keys().size(), table.size() - 1);
    // Ordinary opening, saving and closing must not log anything.
    EXPECT_TRUE(log.empty()) << AllLog();
}

TEST_F(PrefsSqliteTest, DeletesReachTheFile) {
    {
        auto p = Open();
        for (auto k : {"a", "b", "c", "日本語"}) p->SetInt(k, 1);
        p->Save();
        p->DeleteKey("a");           // flushed before
        p->SetInt("d", 1);
        p->DeleteKey("d");           // never flushed
        p->DeleteKey("missing");     // no-op
        p->DeleteKey("日本語");
        p->SetString("日本語", "again");  // deleted then set in one flush
        EXPECT_FALSE(p->HasKey("a"));
        // Comparing vectors checks the order of the keys as well as which ones are left.
        EXPECT_EQ(p->Keys(), (std::vector<std::string>{"b", "c", "日本語"}));
    }
    {
        // Nothing was saved after the deletes, so this reopening shows that closing the store
        // wrote them.
        auto p = Open();
        EXPECT_EQ(p->Keys(), (std::vector<std::string>{"b", "c", "日本語"}));
        EXPECT_EQ(p->GetString("日本語"), "again");
        p->DeleteAll();
        EXPECT_TRUE(p->Keys().empty());
        p->SetInt("after", 5);  // a write after DeleteAll in the same flush survives it
    }
    auto p = Open();
    EXPECT_EQ(p->Keys(), std::vector<std::string>{"after"});
    p->DeleteAll();
    p->Save();
    // p is still open here, so the empty list on disk comes from Save and not from its destructor.
    EXPECT_TRUE(Open()->Keys().empty());
}

TEST_F(PrefsSqliteTest, WritesStayInMemoryUntilSaveOrTheInterval) {
    auto p = Open({.flushIntervalSeconds = 0.5});
    auto onDisk = [&] { return Open()->FindInt("k"); };  // a second connection sees only flushed data
    // The first tick sets the baseline at 10.0. At 10.2 only 0.2 s have passed and nothing is
    // written; at 10.5 exactly 0.5 s have passed, which is enough.
    p->Tick(10.0);
    p->SetInt("k", 1);
    p->Tick(10.2);
    EXPECT_EQ(onDisk(), std::nullopt);
    p->Tick(10.5);
    EXPECT_EQ(onDisk(), 1);

    p->Tick(20.0);  // idle frames move the baseline: the next change waits a full interval again
    p->SetInt("k", 2);
    p->Tick(20.4);
    EXPECT_EQ(onDisk(), 1);
    p->Save();
    EXPECT_EQ(onDisk(), 2);

    p->DeleteAll();
    // More than 0.5 s after both the last tick and the Save, so the pending DeleteAll is flushed
    // by the interval alone.
    p->Tick(21.0);
    EXPECT_EQ(onDisk(), std::nullopt);
}

TEST_F(PrefsSqliteTest, UnreadableFilesAreMovedAsideAndAFreshStoreStarts) {
    // ASSERT macros return from the enclosing function, so this lambda must return void, and a
    // failure here leaves only the lambda, not the whole test.
    auto makeForeignDb = [](const std::filesystem::path& f, const char* sql) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(f.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
    };
    // Builds a real store of 2000 keys, closes it, then overwrites bytes 8192 to 39999. The start
    // of the file, with the SQLite header, stays as written, so the file still looks like a
    // database and the damage lies deeper in.
    auto damagePages = [&](const std::filesystem::path& f) {
        {
            auto p = MakeSqlitePreferences(f);
            for (int i = 0; i < 2000; ++i) p->SetString("key" + std::to_string(i), std::string(200, 'v'));
        }
        std::string bytes = ReadFile(f);
        ASSERT_GT(bytes.size(), 40'000u);
        for (std::size_t i = 8192; i < 40'000; ++i) bytes[i] = static_cast<char>(i * 7);
        WriteFile(f, bytes);
    };
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&)> make;
        // Text that the single log line for this case must contain.
        const char* reason;
    };
    // The cases fail at different depths: some are not SQLite files, one is a database without the
    // expected application id, and two carry that id but have version 9 or lack the prefs table.
    std::vector<Case> cases = {
        {"text file", [](auto& f) { WriteFile(f, "this is not a database, just some text\n"); }, "not a database"},
        {"garbage", [](auto& f) { WriteFile(f, std::string(8192, '\x5a')); }, ""},
        {"foreign database", [&](auto& f) { makeForeignDb(f, "CREATE TABLE foo(x);"); }, "not a slumride"},
        {"newer version",
         [&](auto& f) { makeForeignDb(f, "PRAGMA application_id=1397509458; PRAGMA user_version=9; CREATE TABLE prefs(k);"); },
         "version 9"},
        {"our id, wrong layout",
         [&](auto& f) { makeForeignDb(f, "PRAGMA application_id=1397509458; PRAGMA user_version=1; CREATE TABLE t(k);"); },
         "layout"},
        {"damaged pages", damagePages, ""},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A folder per case keeps the moved-aside name free of a counter: the clock is pinned, so
        // a shared folder would give every case the same timestamp.
        PrefsTestDir d;
        auto f = d / "prefs.sqlite";
        c.make(f);
        const std::string original = ReadFile(f);
        // Cleared after the file is made, because damagePages opens a store itself and its
        // messages must not be counted.
        log.clear();

        auto p = MakeSqlitePreferences(f);
        auto aside = d / "prefs.sqlite.broken-20260101T000000Z";
        ASSERT_TRUE(std::filesystem::exists(aside)) << ::testing::PrintToString(Listing(d.Path()));
        // Comparing inside EXPECT_TRUE prints only the short message on failure, not the bytes of
        // both files.
        EXPECT_TRUE(ReadFile(aside) == original) << "the moved file differs from the original";
        ASSERT_EQ(log.size(), 1u) << AllLog();
        EXPECT_NE(log[0].find("moved aside to " + aside.string()), std::string::npos) << log[0];
        EXPECT_NE(log[0].find(c.reason), std::string::npos) << log[0];

        EXPECT_TRUE(p->Keys().empty());
        p->SetString("fresh", "yes");
        // Destroying the store writes "fresh" and closes the file. The reopening below must then
        // accept the new file without a second log line.
        p.reset();
        EXPECT_EQ(MakeSqlitePreferences(f)->GetString("fresh"), "yes");
        EXPECT_EQ(log.size(), 1u) << AllLog();
    }
}

TEST_F(PrefsSqliteTest, JournalFilesMoveWithTheBrokenStoreAndNamesNeverCollide) {
    WriteFile(file, "junk");
    WriteFile(dir / "prefs.sqlite-wal", "old wal");
    // Occupies the name that the pinned clock would produce, so the store has to choose another.
    WriteFile(dir / "prefs.sqlite.broken-20260101T000000Z", "an earlier one");
    MakeSqlitePreferences(file).reset();
    EXPECT_EQ(ReadFile(dir / "prefs.sqlite.broken-20260101T000000Z"), "an earlier one");
    EXPECT_EQ(ReadFile(dir / "prefs.sqlite.broken-20260101T000000Z-2"), "junk");
    // The counter goes before the "-wal" ending. SQLite finds a log by adding "-wal" to the
    // database name, so the moved pair still belongs together.
    EXPECT_EQ(ReadFile(dir / "prefs.sqlite.broken-20260101T000000Z-2-wal"), "old wal");
    EXPECT_EQ(Open()->Keys().size(), 0u);
}

TEST_F(PrefsSqliteTest, AForeignStoreWithAPendingLogMovesAsideExactlyAsFound) {
    // Another program's WAL database, caught with writes still in its log: copied while it is open.
    PrefsTestDir other;
    const auto live = other / "foreign.sqlite";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(live.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "PRAGMA journal_mode=WAL; CREATE TABLE foo(x); INSERT INTO foo VALUES('pending');",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // Must happen before sqlite3_close: closing the last connection normally folds the log into
    // the main file and deletes it, leaving nothing pending to copy.
    for (const char* suffix : {"", "-wal", "-shm"})
        std::filesystem::copy_file(live.string() + suffix, file.string() + suffix);
    sqlite3_close(db);
    const std::string original = ReadFile(file), wal = ReadFile(file.string() + "-wal");
    // With an empty log the comparisons below would prove nothing.
    ASSERT_GT(wal.size(), 0u);

    auto p = Open();
    const std::string aside = (dir / "prefs.sqlite.broken-20260101T000000Z").string();
    // An ordinary SQLite open and close could checkpoint the log and change both files. Equal
    // bytes in both show that the store was refused without that happening.
    EXPECT_TRUE(ReadFile(aside) == original) << "the log was folded into the moved file";
    EXPECT_TRUE(ReadFile(aside + "-wal") == wal) << ::testing::PrintToString(Listing(dir.Path()));
    EXPECT_NE(AllLog().find("not a slumride"), std::string::npos) << AllLog();
    EXPECT_TRUE(p->Keys().empty());
}

TEST_F(PrefsSqliteTest, AnUnusablePathFallsBackToMemoryAndTouchesNothing) {
    std::filesystem::create_directory(file);  // a folder where the file should be
    WriteFile(file / "inside", "keep");
    auto p = Open();
    p->SetInt("k", 3);
    // Set, Save and Get must keep working for the caller although nothing can reach the disk.
    p->Save();
    EXPECT_EQ(p->GetInt("k"), 3);
    EXPECT_TRUE(std::filesystem::is_directory(file));
    // The folder is the only entry, so it was not moved aside and no journal or replacement file
    // was left next to it.
    EXPECT_EQ(Listing(dir.Path()), std::vector<std::string>{"prefs.sqlite"});
    EXPECT_NE(AllLog().find("in memory only"), std::string::npos) << AllLog();
}

TEST_F(PrefsSqliteTest, CreatesItsFolderAndFollowsXdgDataHome) {
    auto nested = dir / "a" / "b" / "prefs.sqlite";
    // Neither a nor b exists yet, so the store has to create both. The temporary store is
    // destroyed at the end of the statement, which writes k before the next line reads it back.
    MakeSqlitePreferences(nested)->SetInt("k", 1);
    EXPECT_EQ(MakeSqlitePreferences(nested)->GetInt("k"), 1);

    // Copies the value, because the pointer from getenv may not survive a later setenv. An unset
    // variable gives nullopt, so restore can unset it again instead of leaving it defined.
    auto keep = [](const char* n) {
        const char* v = std::getenv(n);
        return v ? std::optional<std::string>(v) : std::nullopt;
    };
    auto restore = [](const char* n, const std::optional<std::string>& v) {
        if (v)
            setenv(n, v->c_str(), 1);
        else
            unsetenv(n);
    };
    auto xdg = keep("XDG_DATA_HOME"), home = keep("HOME");
    setenv("HOME", "/home/someone", 1);
    setenv("XDG_DATA_HOME", "/data/x", 1);
    EXPECT_EQ(engine::DefaultPrefsPath(), "/data/x/slumride/prefs.sqlite");
    // A relative XDG_DATA_HOME must count as unset, so the path falls back to .local/share under
    // HOME, just as it does after unsetenv below.
    setenv("XDG_DATA_HOME", "relative/is/ignored", 1);
    EXPECT_EQ(engine::DefaultPrefsPath(), "/home/someone/.local/share/slumride/prefs.sqlite");
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(engine::DefaultPrefsPath(), "/home/someone/.local/share/slumride/prefs.sqlite");
    // The environment belongs to the whole process. The checks above are EXPECTs, which continue
    // after a failure, so both variables are put back for later tests.
    restore("XDG_DATA_HOME", xdg);
    restore("HOME", home);
}

}  // namespace
