// SQLite-backed preferences. Every read and write goes to an in-memory map; a list of changed entries
// is flushed in one transaction. The file runs in WAL mode with synchronous=NORMAL: a commit that
// returned survives a killed process, and a crash at any point leaves the last committed state.
#include "platform/prefs/SqlitePreferences.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <limits>
#include <string>
#include <system_error>
#include <unordered_map>
#include <variant>
#include <vector>

#include "platform/Clock.h"
#include "platform/Log.h"

namespace engine {
namespace {

// Marks the file as ours ("SLMR"), so a foreign database at the path is not mistaken for a store.
constexpr int kApplicationId = 0x534C4D52;
constexpr int kSchemaVersion = 1;

enum Kind : int { kInt = 0, kFloat = 1, kString = 2 };

struct StringHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

// monostate marks a key deleted in memory but not yet in the file.
using Value = std::variant<std::monostate, int, float, std::string>;
struct Entry {
    Value value;
    bool dirty = false;
};
using Map = std::unordered_map<std::string, Entry, StringHash, std::equal_to<>>;

class Statement {
public:
    Statement() = default;
    Statement(sqlite3* db, const char* sql) { _rc = sqlite3_prepare_v2(db, sql, -1, &_stmt, nullptr); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    Statement(Statement&& o) noexcept : _stmt(o._stmt), _rc(o._rc) { o._stmt = nullptr; }
    Statement& operator=(Statement&& o) noexcept {
        std::swap(_stmt, o._stmt);
        std::swap(_rc, o._rc);
        return *this;
    }
    ~Statement() { sqlite3_finalize(_stmt); }
    sqlite3_stmt* get() const { return _stmt; }
    int rc() const { return _rc; }
    explicit operator bool() const { return _stmt != nullptr; }

private:
    sqlite3_stmt* _stmt = nullptr;
    int _rc = SQLITE_OK;
};

std::string ColumnString(sqlite3_stmt* s, int col) {
    auto* p = static_cast<const char*>(sqlite3_column_blob(s, col));
    int n = sqlite3_column_bytes(s, col);
    return p ? std::string(p, static_cast<std::size_t>(n)) : std::string();
}

bool IsBrokenCode(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_FORMAT;
}

std::string UtcStamp() {
    std::time_t t = static_cast<std::time_t>(Clock().UtcNowMicros() / 1'000'000);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
    return buf;
}

struct OpenOutcome {
    enum class Kind { Ok, Broken, Unavailable } kind = Kind::Ok;
    std::string reason;
};

class SqlitePreferences final : public Preferences {
public:
    SqlitePreferences(std::filesystem::path file, SqlitePreferencesOptions options)
        : _file(std::move(file)), _options(options) {
        Open();
    }
    ~SqlitePreferences() override {
        Save();
        Close();
    }

    void SetInt(std::string_view key, int value) override { Put(key, value); }
    void SetFloat(std::string_view key, float value) override { Put(key, value); }
    void SetString(std::string_view key, std::string_view value) override {
        Entry& e = Slot(key);
        if (auto* s = std::get_if<std::string>(&e.value))
            s->assign(value.data(), value.size());  // keeps the capacity: no allocation per frame
        else
            e.value.emplace<std::string>(value);
    }

    std::optional<int> FindInt(std::string_view key) const override { return Find<int>(key); }
    std::optional<float> FindFloat(std::string_view key) const override { return Find<float>(key); }
    std::optional<std::string> FindString(std::string_view key) const override { return Find<std::string>(key); }

    bool HasKey(std::string_view key) const override {
        auto it = _map.find(key);
        return it != _map.end() && !std::holds_alternative<std::monostate>(it->second.value);
    }
    void DeleteKey(std::string_view key) override {
        auto it = _map.find(key);
        if (it == _map.end() || std::holds_alternative<std::monostate>(it->second.value)) return;
        it->second.value = std::monostate{};
        MarkDirty(*it);
    }
    void DeleteAll() override {
        _map.clear();
        _dirty.clear();
        _clearAll = true;
    }
    std::vector<std::string> Keys() const override {
        std::vector<std::string> keys;
        keys.reserve(_map.size());
        for (auto& [k, e] : _map)
            if (!std::holds_alternative<std::monostate>(e.value)) keys.push_back(k);
        std::sort(keys.begin(), keys.end());
        return keys;
    }

    void Save() override { Flush(); }

    void Tick(double now) override {
        if (_dirty.empty() && !_clearAll) {
            _lastFlush = now;
            return;
        }
        if (now - _lastFlush >= _options.flushIntervalSeconds) {
            Flush();
            _lastFlush = now;  // a failed flush is retried one interval later, not every frame
        }
    }

private:
    template <typename T>
    std::optional<T> Find(std::string_view key) const {
        auto it = _map.find(key);
        if (it == _map.end()) return std::nullopt;
        if (auto* v = std::get_if<T>(&it->second.value)) return *v;
        return std::nullopt;
    }

    Entry& Slot(std::string_view key) {
        auto it = _map.find(key);
        if (it == _map.end()) it = _map.emplace(std::string(key), Entry{}).first;
        MarkDirty(*it);
        return it->second;
    }
    template <typename T>
    void Put(std::string_view key, T value) {
        Slot(key).value = value;
    }
    void MarkDirty(Map::value_type& node) {
        if (node.second.dirty) return;
        node.second.dirty = true;
        _dirty.push_back(&node);  // nodes of an unordered_map stay put until erased
    }

    // --- the file ----------------------------------------------------------------------------------

    void Open() {
        OpenOutcome out = TryOpen();
        if (out.kind == OpenOutcome::Kind::Broken) {
            Close();
            _map.clear();
            std::filesystem::path aside = MoveAside();
            if (aside.empty()) {
                Report(LogLevel::Error, "Preferences store " + _file.string() + " could not be read (" +
                                            out.reason +
                                            ") and could not be moved aside; this run keeps preferences "
                                            "in memory only.");
                return;
            }
            Report(LogLevel::Error, "Preferences store " + _file.string() + " could not be read (" + out.reason +
                                        "); it was moved aside to " + aside.string() +
                                        " and a fresh store was started.");
            out = TryOpen();
        }
        if (out.kind != OpenOutcome::Kind::Ok) {
            Close();
            _map.clear();
            Report(LogLevel::Error, "Preferences store " + _file.string() + " cannot be used (" + out.reason +
                                        "); this run keeps preferences in memory only.");
        }
    }

    static void Report(LogLevel level, const std::string& message) {
        Log(level, message);
        std::fprintf(stderr, "slumride: %s\n", message.c_str());
    }

    std::string Error(const char* what) const {
        return std::string(what) + ": " + (_db ? sqlite3_errmsg(_db) : "no database");
    }

    OpenOutcome Fail(int rc, std::string reason) const {
        return {IsBrokenCode(rc) ? OpenOutcome::Kind::Broken : OpenOutcome::Kind::Unavailable, std::move(reason)};
    }

    bool Exec(const char* sql, int* rcOut = nullptr) {
        int rc = sqlite3_exec(_db, sql, nullptr, nullptr, nullptr);
        if (rcOut) *rcOut = rc;
        return rc == SQLITE_OK;
    }

    // Runs a one-row pragma or query and answers its first column as text.
    std::optional<std::string> QueryText(const char* sql, int* rcOut) {
        Statement st(_db, sql);
        *rcOut = st.rc();
        if (!st) return std::nullopt;
        int rc = sqlite3_step(st.get());
        *rcOut = rc == SQLITE_ROW || rc == SQLITE_DONE ? SQLITE_OK : rc;
        if (rc != SQLITE_ROW) return rc == SQLITE_DONE ? std::optional<std::string>("") : std::nullopt;
        auto* t = sqlite3_column_text(st.get(), 0);
        return std::string(t ? reinterpret_cast<const char*>(t) : "");
    }

    OpenOutcome TryOpen() {
        std::error_code ec;
        if (_file.has_parent_path()) std::filesystem::create_directories(_file.parent_path(), ec);
        if (ec) return {OpenOutcome::Kind::Unavailable, "cannot create folder: " + ec.message()};

        // Judged before SQLite sees the file: on opening an empty or foreign file it may delete a WAL
        // lying beside it, and that WAL must go aside with the rest.
        if (auto bad = ForeignHeader()) return {OpenOutcome::Kind::Broken, *bad};
        // A connection that may write folds the write-ahead log into the file when it closes, so a file
        // that is not ours is judged read-only first and moves aside exactly as it was found.
        if (auto out = JudgeReadOnly(); out.kind != OpenOutcome::Kind::Ok) return out;

        int rc = sqlite3_open_v2(_file.c_str(), &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                 nullptr);
        if (rc != SQLITE_OK) return Fail(rc, Error("open"));
        sqlite3_extended_result_codes(_db, 1);
        sqlite3_busy_timeout(_db, 2000);

        // Judged again: the file may have appeared or changed since the read-only look.
        if (auto out = JudgeContent(); out.kind != OpenOutcome::Kind::Ok) return out;
        auto tables = QueryText("SELECT count(*) FROM sqlite_master", &rc);
        if (!tables) return Fail(rc, Error("read header"));
        if (*tables == "0" && !CreateSchema(&rc)) return Fail(rc, Error("create"));

        // Nothing is written to a file before it is known to be ours and readable.
        if (auto out = Load(); out.kind != OpenOutcome::Kind::Ok) return out;

        // WAL makes a commit one append and keeps the last committed state through any crash; fall back
        // to a rollback journal with full syncs where the file system cannot share memory for WAL.
        auto mode = QueryText("PRAGMA journal_mode=WAL", &rc);
        if (!mode) return Fail(rc, Error("journal mode"));
        if (*mode == "wal") {
            Exec("PRAGMA synchronous=NORMAL");
        } else {
            Exec("PRAGMA journal_mode=DELETE");
            Exec("PRAGMA synchronous=FULL");
        }

        _upsert = Statement(_db,
                            "INSERT INTO prefs(key, kind, value) VALUES(?1, ?2, ?3) "
                            "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value");
        _delete = Statement(_db, "DELETE FROM prefs WHERE key = ?1");
        if (!_upsert || !_delete) return Fail(_upsert.rc() ? _upsert.rc() : _delete.rc(), Error("prepare"));
        return {};
    }

    // Whether an existing file is ours and sound, without a connection that could change it.
    OpenOutcome JudgeReadOnly() {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(_file, ec) || std::filesystem::file_size(_file, ec) == 0) return {};
        int rc = sqlite3_open_v2(_file.c_str(), &_db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
        OpenOutcome out;
        if (rc != SQLITE_OK) {
            out = Fail(rc, Error("open"));
        } else {
            sqlite3_extended_result_codes(_db, 1);
            sqlite3_busy_timeout(_db, 2000);
            out = JudgeContent();
        }
        Close();
        // A file that cannot be opened read-only is left to the writing open, which reports it.
        return out.kind == OpenOutcome::Kind::Broken ? out : OpenOutcome{};
    }

    // The checks on an open connection: sound pages, our id and version, or a file with nothing in it.
    OpenOutcome JudgeContent() {
        int rc = SQLITE_OK;
        auto check = QueryText("PRAGMA quick_check", &rc);
        if (!check) return Fail(rc, Error("integrity check"));
        if (*check != "ok") return {OpenOutcome::Kind::Broken, "integrity check: " + *check};
        auto appId = QueryText("PRAGMA application_id", &rc);
        auto version = appId ? QueryText("PRAGMA user_version", &rc) : std::nullopt;
        auto tables = version ? QueryText("SELECT count(*) FROM sqlite_master", &rc) : std::nullopt;
        if (!tables) return Fail(rc, Error("read header"));
        if (*appId == "0" && *tables == "0") return {};
        if (*appId != std::to_string(kApplicationId))
            return {OpenOutcome::Kind::Broken, "not a slumride preferences file"};
        if (*version != std::to_string(kSchemaVersion))
            return {OpenOutcome::Kind::Broken, "unknown store version " + *version};
        return {};
    }

    std::optional<std::string> ForeignHeader() const {
        std::error_code ec;
        auto size = std::filesystem::file_size(_file, ec);
        if (ec) return std::nullopt;  // absent, or a folder: the open reports it
        // A rollback journal beside it means an interrupted write: SQLite rolls it back on open.
        if (std::filesystem::exists(_file.string() + "-journal", ec)) return std::nullopt;
        if (size == 0) {
            auto wal = std::filesystem::file_size(_file.string() + "-wal", ec);
            if (!ec && wal > 0) return "empty file beside a write-ahead log";
            return std::nullopt;
        }
        static constexpr char kMagic[] = "SQLite format 3";  // 16 bytes with the terminating zero
        char head[sizeof kMagic] = {};
        std::FILE* f = std::fopen(_file.c_str(), "rb");
        if (!f) return std::nullopt;
        std::size_t n = std::fread(head, 1, sizeof head, f);
        std::fclose(f);
        if (n != sizeof head || std::memcmp(head, kMagic, sizeof kMagic) != 0) return "file is not a database";
        return std::nullopt;
    }

    bool CreateSchema(int* rc) {
        std::string sql = "BEGIN IMMEDIATE;"
                          "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) "
                          "WITHOUT ROWID;"
                          "PRAGMA application_id=" +
                          std::to_string(kApplicationId) + ";PRAGMA user_version=" + std::to_string(kSchemaVersion) +
                          ";COMMIT;";
        if (Exec(sql.c_str(), rc)) return true;
        Exec("ROLLBACK");
        return false;
    }

    OpenOutcome Load() {
        Statement st(_db, "SELECT key, kind, value FROM prefs");
        if (!st) {
            if (IsBrokenCode(st.rc()) || (st.rc() & 0xff) == SQLITE_ERROR)
                return {OpenOutcome::Kind::Broken, "unexpected layout: " + std::string(sqlite3_errmsg(_db))};
            return Fail(st.rc(), Error("read"));
        }
        int rc;
        int skipped = 0;
        while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
            sqlite3_stmt* s = st.get();
            std::string key = ColumnString(s, 0);
            int type = sqlite3_column_type(s, 2);
            Value v;
            switch (sqlite3_column_int(s, 1)) {
            case kInt: {
                auto i = sqlite3_column_int64(s, 2);
                if (type == SQLITE_INTEGER && i >= std::numeric_limits<int>::min() &&
                    i <= std::numeric_limits<int>::max())
                    v = static_cast<int>(i);
                break;
            }
            case kFloat:
                // SQLite keeps NaN as NULL.
                if (type == SQLITE_FLOAT || type == SQLITE_INTEGER)
                    v = static_cast<float>(sqlite3_column_double(s, 2));
                else if (type == SQLITE_NULL)
                    v = std::numeric_limits<float>::quiet_NaN();
                break;
            case kString:
                if (type == SQLITE_TEXT || type == SQLITE_BLOB)
                    v = ColumnString(s, 2);
                break;
            default:
                break;
            }
            // A row we cannot read stays in the file untouched; the rest of the store is still good.
            if (std::holds_alternative<std::monostate>(v))
                ++skipped;
            else
                _map[std::move(key)].value = std::move(v);
        }
        if (rc != SQLITE_DONE) return Fail(rc, Error("read"));
        if (skipped)
            LogWarning("Preferences store " + _file.string() + ": " + std::to_string(skipped) +
                       " entries of an unknown kind were skipped.");
        return {};
    }

    std::filesystem::path MoveAside() {
        std::string base = _file.string() + ".broken-" + UtcStamp();
        std::string name = base;
        std::error_code ec;
        for (int n = 2; std::filesystem::exists(name, ec) && n < 1000; ++n) name = base + "-" + std::to_string(n);
        std::filesystem::rename(_file, name, ec);
        if (ec) return {};
        // The journal files belong to the moved file: left here, a stale WAL would be replayed into the
        // fresh store.
        for (const char* suffix : {"-wal", "-shm", "-journal"}) {
            std::filesystem::path side = _file.string() + suffix;
            if (std::filesystem::exists(side, ec)) std::filesystem::rename(side, name + suffix, ec);
        }
        return name;
    }

    void Close() {
        _upsert = Statement();
        _delete = Statement();
        if (_db) sqlite3_close_v2(_db);
        _db = nullptr;
    }

    // --- flushing ----------------------------------------------------------------------------------

    bool Flush() {
        if (_dirty.empty() && !_clearAll) return true;
        if (_db && !WriteDirty()) {
            Exec("ROLLBACK");
            LogError("Preferences store " + _file.string() + ": " + Error("save failed") +
                     "; the changes stay in memory and are tried again.");
            return false;
        }
        for (auto* node : _dirty) node->second.dirty = false;
        for (auto* node : _dirty)
            if (std::holds_alternative<std::monostate>(node->second.value)) _map.erase(_map.find(node->first));
        _dirty.clear();
        _clearAll = false;
        return true;
    }

    bool WriteDirty() {
        if (!Exec("BEGIN IMMEDIATE")) return false;
        if (_clearAll && !Exec("DELETE FROM prefs")) return false;
        for (auto* node : _dirty) {
            const std::string& key = node->first;
            const Value& v = node->second.value;
            sqlite3_stmt* s = std::holds_alternative<std::monostate>(v) ? _delete.get() : _upsert.get();
            sqlite3_reset(s);
            sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
            if (auto* i = std::get_if<int>(&v)) {
                sqlite3_bind_int(s, 2, kInt);
                sqlite3_bind_int(s, 3, *i);
            } else if (auto* f = std::get_if<float>(&v)) {
                sqlite3_bind_int(s, 2, kFloat);
                sqlite3_bind_double(s, 3, static_cast<double>(*f));
            } else if (auto* str = std::get_if<std::string>(&v)) {
                sqlite3_bind_int(s, 2, kString);
                sqlite3_bind_text(s, 3, str->data(), static_cast<int>(str->size()), SQLITE_STATIC);
            }
            int rc = sqlite3_step(s);
            sqlite3_reset(s);
            sqlite3_clear_bindings(s);
            if (rc != SQLITE_DONE) return false;
        }
        return Exec("COMMIT");
    }

    std::filesystem::path _file;
    SqlitePreferencesOptions _options;
    sqlite3* _db = nullptr;
    Statement _upsert;
    Statement _delete;
    Map _map;
    std::vector<Map::value_type*> _dirty;
    bool _clearAll = false;
    double _lastFlush = 0;
};

}  // namespace

std::unique_ptr<Preferences> MakeSqlitePreferences(const std::filesystem::path& file,
                                                   SqlitePreferencesOptions options) {
    return std::make_unique<SqlitePreferences>(file, options);
}

std::filesystem::path DefaultPrefsPath() {
    std::filesystem::path base;
    // Only an absolute XDG_DATA_HOME counts; a relative one is to be ignored.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        base = std::filesystem::path(home) / ".local" / "share";
    } else {
        base = std::filesystem::current_path();
    }
    return base / "slumride" / "prefs.sqlite";
}

}  // namespace engine
