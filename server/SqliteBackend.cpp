// SQLite: one file in WAL mode, pooled connections each keeping its prepared statements, writes committed in
// groups by one writer at a time (so writers queue instead of spinning on busy). synchronous=FULL (the
// default): a write is on the disk before it is acknowledged, so neither kill -9 nor a power cut loses it.
// NORMAL: a write is in the operating system's hands when acknowledged, so a killed server loses nothing,
// but a power cut may lose the last writes; each commit then waits for no disk flush.
#include <sqlite3.h>
#include <nlohmann/json.hpp>

#include <array>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <type_traits>
#include <unordered_map>

#include "Backend.h"
#include "StoredFields.h"

namespace server {
namespace {

using Json = nlohmann::json;
using engine::CloudDocument;

// Every statement is IF NOT EXISTS, so the whole text can run on each start. A row in documents
// says only that the document exists, which lets one without fields be told from a missing one;
// its contents are one row per field in document_fields. The growing seq of sheet_rows and events
// keeps the order of arrival.
const char* kSchema =
    "CREATE TABLE IF NOT EXISTS users(uid TEXT PRIMARY KEY NOT NULL, token_hash TEXT NOT NULL UNIQUE,"
    " created INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS documents(collection TEXT NOT NULL, id TEXT NOT NULL,"
    " PRIMARY KEY(collection, id)) WITHOUT ROWID;"
    "CREATE TABLE IF NOT EXISTS document_fields(collection TEXT NOT NULL, id TEXT NOT NULL, field TEXT NOT "
    "NULL,"
    " value TEXT NOT NULL, PRIMARY KEY(collection, id, field));"
    "CREATE TABLE IF NOT EXISTS failures(k TEXT PRIMARY KEY NOT NULL, win INTEGER NOT NULL, n INTEGER NOT "
    "NULL)"
    " WITHOUT ROWID;"
    "CREATE TABLE IF NOT EXISTS sheet_rows(seq INTEGER PRIMARY KEY AUTOINCREMENT, ssid TEXT NOT NULL,"
    " sheet TEXT NOT NULL, micros INTEGER NOT NULL, event TEXT NOT NULL, day TEXT NOT NULL, cells TEXT NOT "
    "NULL);"
    "CREATE INDEX IF NOT EXISTS sheet_rows_by_sheet ON sheet_rows(ssid, sheet, seq);"
    "CREATE TABLE IF NOT EXISTS events(seq INTEGER PRIMARY KEY AUTOINCREMENT, uid TEXT NOT NULL,"
    " name TEXT NOT NULL, param TEXT NOT NULL, value TEXT NOT NULL, micros INTEGER NOT NULL);"
    "CREATE INDEX IF NOT EXISTS events_by_name ON events(name, param, value);";

// A connection and its prepared statements, keyed by their SQL (always a literal of this file).
struct Conn {
    sqlite3* db = nullptr;
    // The key is the pointer, not the characters it points to. A text built at run time could
    // reuse an address and pick up another statement, so callers must pass literals.
    std::unordered_map<const char*, sqlite3_stmt*> statements;
    // Also runs when opening failed: the map is then empty and SQLite accepts a null or
    // half-opened handle here.
    ~Conn() {
        for (auto& [sql, s] : statements) sqlite3_finalize(s);
        sqlite3_close_v2(db);
    }
};

// One use of a connection's prepared statement; reset for the next use when it goes.
class Stmt {
  public:
    // The first use on a connection compiles the statement, later uses take it from the map. Two
    // live Stmt objects with the same SQL on one connection would share one cursor and its
    // bindings, so the first must end before the second begins.
    Stmt(Conn& c, const char* sql) : _db(c.db) {
        auto& s = c.statements[sql];
        if (!s && sqlite3_prepare_v3(c.db, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK) {
            // The look-up above has already inserted a null entry; it is removed so that the map
            // holds prepared statements only.
            c.statements.erase(sql);
            Throw("prepare");
        }
        _s = s;
    }
    ~Stmt() {
        // Ends a query that was not read to its end, such as a look-up that stops at its first
        // row. Left open, it would keep its read snapshot while the connection sits in the pool.
        sqlite3_reset(_s);
        sqlite3_clear_bindings(_s);
    }
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;
    Stmt& Bind(const std::string& v) {
        // The first Bind call fills ?1, the second ?2 and so on, so the order of a chain must
        // follow the numbers in the SQL. SQLITE_TRANSIENT makes SQLite copy the text, so a
        // temporary may be passed. An empty string is stored as empty text, not NULL, which the
        // NOT NULL columns accept.
        sqlite3_bind_text(_s, ++_n, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Stmt& Bind(std::int64_t v) {
        sqlite3_bind_int64(_s, ++_n, v);
        return *this;
    }
    // True means a row is ready to read, false that the statement has finished. A broken
    // constraint gets a type of its own, so CreateUser and InsertDoc can answer a duplicate with
    // false while other failures stay BackendError.
    bool Row() {
        int rc = sqlite3_step(_s);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        if (rc == SQLITE_CONSTRAINT) throw Conflict{};
        Throw("step");
    }
    void Done() {
        while (Row()) {
        }
    }
    std::string Text(int i) {
        // The text is fetched before its length because the fetch may convert the value and change
        // its byte count. The length keeps embedded zero bytes; NULL becomes an empty string.
        // Columns count from 0, unlike the parameters.
        auto* p = reinterpret_cast<const char*>(sqlite3_column_text(_s, i));
        return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(_s, i))) : std::string();
    }
    std::int64_t Int(int i) { return sqlite3_column_int64(_s, i); }
    // Ask this before Text on the same column: SQLite leaves the reported type undefined after a
    // conversion.
    bool Null(int i) { return sqlite3_column_type(_s, i) == SQLITE_NULL; }
    struct Conflict {};

  private:
    [[noreturn]] void Throw(const char* what) {
        throw BackendError(std::string("sqlite ") + what + ": " + sqlite3_errmsg(_db));
    }
    sqlite3* _db;
    sqlite3_stmt* _s = nullptr;
    int _n = 0;
};

// For text with several statements, and for transaction control and schema changes that need no
// cached statement.
void Exec(sqlite3* db, const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        // Copied before the free below, since SQLite owns the buffer behind err.
        std::string msg = err ? err : sqlite3_errmsg(db);
        sqlite3_free(err);
        throw BackendError("sqlite: " + msg);
    }
}

// Cells are kept as one JSON array in a single column, so rows of different widths share a table.
// The dump throws on text that is not valid UTF-8, which then fails the job that is writing it.
std::string CellsJson(const std::vector<std::string>& cells) {
    return Json(cells).dump();
}
std::vector<std::string> CellsFrom(const std::string& text) {
    // With exceptions off, malformed text gives a discarded value, which is no array and so reads
    // as an empty row. An array holding anything but strings still throws.
    Json j = Json::parse(text, nullptr, false);
    return j.is_array() ? j.get<std::vector<std::string>>() : std::vector<std::string>{};
}

// Public methods wrap their SQL in a lambda and pass it to Read, which lends it a pooled
// connection, or to Write, which queues it for the next group commit. The lambda may therefore run
// on another caller's thread and must use only the connection it is given.
class SqliteBackend final : public Backend {
  public:
    SqliteBackend(std::string file, SqliteSync sync) : _file(std::move(file)), _sync(sync) {
        auto c = Open();
        Exec(c->db, kSchema);
        // Needs the new tables, so it follows the schema. Both finish before the connection
        // reaches the pool, so the methods below meet only the new layout.
        MoveWholeDocuments(*c);
        Release(std::move(c));
    }

    bool CreateUser(const std::string& uid, const std::string& tokenHash, std::int64_t micros) override {
        return Write([&](Conn& c) {
            try {
                Stmt(c, "INSERT INTO users(uid, token_hash, created) VALUES(?1, ?2, ?3)")
                    .Bind(uid)
                    .Bind(tokenHash)
                    .Bind(micros)
                    .Done();
                return true;
            } catch (const Stmt::Conflict&) {
                // A uid or a token hash already in use both end here. The exception is caught
                // inside the job, so the batch sees a job that succeeded and its other writes go
                // on.
                return false;
            }
        });
    }
    std::optional<std::string> UserForToken(const std::string& tokenHash) override {
        return Read([&](Conn& c) -> std::optional<std::string> {
            Stmt s(c, "SELECT uid FROM users WHERE token_hash = ?1");
            s.Bind(tokenHash);
            if (s.Row()) return s.Text(0);
            return std::nullopt;
        });
    }

    std::optional<std::string> GetDoc(const std::string& collection, const std::string& id) override {
        return Read([&](Conn& c) -> std::optional<std::string> {
            // One statement, so the fields belong to one version of the document.
            Stmt s(c,
                   "SELECT f.field, f.value FROM documents d LEFT JOIN document_fields f"
                   " ON f.collection = d.collection AND f.id = d.id WHERE d.collection = ?1 AND d.id = ?2"
                   " ORDER BY f.field");
            s.Bind(collection).Bind(id);
            std::vector<FieldText> fields;
            // The LEFT JOIN gives no row for a missing document, one row with a NULL field for a
            // document without fields, and one row per field otherwise. So found separates the
            // first two cases and the NULL test keeps the second from gaining a nameless field.
            bool found = false;
            while (s.Row()) {
                found = true;
                if (!s.Null(0)) fields.push_back({s.Text(0), s.Text(1)});
            }
            if (!found) return std::nullopt;
            return DocumentText(fields);
        });
    }
    std::string MergeDoc(const std::string& collection, const std::string& id, const CloudDocument& fields,
                         const std::vector<std::string>& replaced, engine::CloudTime now) override {
        // Resolved and turned into text before the writer's turn; in it only the fields that merge into a
        // stored map are read and decoded.
        const std::vector<PlannedField> plan = PlanMerge(fields, replaced, now);
        // The stored value is read, merged and written back within one write transaction, so no
        // other writer can change the field in between.
        return Write([&](Conn& c) {
            Stmt(c, "INSERT INTO documents(collection, id) VALUES(?1, ?2) ON CONFLICT DO NOTHING")
                .Bind(collection)
                .Bind(id)
                .Done();
            for (const PlannedField& f : plan)
                StoreField(c, collection, id, f.name,
                           f.mergesIntoStored ? MergedText(f, Field(c, collection, id, f.name)) : f.text);
            // Read before the commit but on the same connection, so it includes the fields just
            // stored as well as those the merge left alone.
            return DocumentText(Fields(c, collection, id));
        });
    }
    bool InsertDoc(const std::string& collection, const std::string& id, const CloudDocument& doc) override {
        // Split before queueing, so the time spent does not hold up other writers.
        const auto texts = SplitDocument(doc);
        return Write([&](Conn& c) {
            try {
                Stmt(c, "INSERT INTO documents(collection, id) VALUES(?1, ?2)")
                    .Bind(collection)
                    .Bind(id)
                    .Done();
            } catch (const Stmt::Conflict&) {
                // The conflict arises before a field is stored, so the existing document keeps its
                // contents.
                return false;
            }
            for (auto& f : texts) StoreField(c, collection, id, f.name, f.text);
            return true;
        });
    }

    // Keeps one row per key and returns the count including this failure. With window 7 a new key
    // gives 1 and the next call 2; a call with window 8 finds another win and starts again at 1.
    std::int64_t AddFailure(const std::string& key, std::int64_t window) override {
        return Write([&](Conn& c) {
            Stmt s(c,
                   "INSERT INTO failures(k, win, n) VALUES(?1, ?2, 1) ON CONFLICT(k) DO UPDATE SET "
                   "n = CASE WHEN win = excluded.win THEN n + 1 ELSE 1 END, win = excluded.win RETURNING n");
            s.Bind(key).Bind(window);
            // RETURNING delivers the new count on the first step; Done then runs the statement to
            // its end.
            std::int64_t n = s.Row() ? s.Int(0) : 0;
            s.Done();
            return n;
        });
    }
    std::int64_t Failures(const std::string& key, std::int64_t window) override {
        return Read([&](Conn& c) -> std::int64_t {
            Stmt s(c, "SELECT n FROM failures WHERE k = ?1 AND win = ?2");
            s.Bind(key).Bind(window);
            // A count left from another window does not match win, so it reads as 0 without having
            // to be deleted.
            return s.Row() ? s.Int(0) : 0;
        });
    }

    // The first append to an empty sheet stores two rows, title then cells; later ones store one.
    // The check and the inserts share a transaction, so two simultaneous first appends cannot both
    // write the title.
    void AppendRow(const std::string& ssid, const std::string& sheet, const std::vector<std::string>& title,
                   const std::vector<std::string>& cells, std::int64_t micros) override {
        Write([&](Conn& c) {
            bool empty;
            {
                Stmt any(c, "SELECT 1 FROM sheet_rows WHERE ssid = ?1 AND sheet = ?2 LIMIT 1");
                any.Bind(ssid).Bind(sheet);
                empty = !any.Row();
            }
            // The empty event marks the title row and keeps it out of LastRows, which skips such
            // rows.
            if (empty && !title.empty()) Insert(c, ssid, sheet, micros, "", "", title);
            Insert(c, ssid, sheet, micros, RowEvent(title, cells), RowDay(title, cells, micros), cells);
            // Write keeps the result in an optional, which cannot hold void, so jobs with nothing
            // to report return a number that is ignored.
            return 0;
        });
    }
    // The delete and the inserts commit together, so a reader sees the old sheet or the new one,
    // never a mixture. With no rows given the sheet ends up empty, and the next AppendRow writes
    // its title again.
    void ReplaceSheet(const std::string& ssid, const std::string& sheet,
                      const std::vector<std::vector<std::string>>& rows, std::int64_t micros) override {
        Write([&](Conn& c) {
            Stmt(c, "DELETE FROM sheet_rows WHERE ssid = ?1 AND sheet = ?2").Bind(ssid).Bind(sheet).Done();
            for (auto& r : rows) Insert(c, ssid, sheet, micros, "", "", r);
            return 0;
        });
    }
    std::vector<SheetRow> Rows(const std::string& ssid, const std::string& sheet) override {
        return Read([&](Conn& c) {
            std::vector<SheetRow> out;
            Stmt s(c, "SELECT micros, cells FROM sheet_rows WHERE ssid = ?1 AND sheet = ?2 ORDER BY seq");
            s.Bind(ssid).Bind(sheet);
            while (s.Row()) out.push_back({s.Int(0), CellsFrom(s.Text(1))});
            return out;
        });
    }
    // Newest first, across all sheets of the ssid. The sheet's name goes in front of the cells to
    // tell them apart: cells x, y on sheet A come back as A, x, y.
    std::vector<SheetRow> LastRows(const std::string& ssid, int count) override {
        return Read([&](Conn& c) {
            std::vector<SheetRow> out;
            Stmt s(c,
                   "SELECT micros, sheet, cells FROM sheet_rows WHERE ssid = ?1 AND event <> '' "
                   "ORDER BY seq DESC LIMIT ?2");
            s.Bind(ssid).Bind(static_cast<std::int64_t>(count));
            while (s.Row()) {
                SheetRow r{s.Int(0), CellsFrom(s.Text(2))};
                r.cells.insert(r.cells.begin(), s.Text(1));
                out.push_back(std::move(r));
            }
            return out;
        });
    }
    // Days without a matching row are absent rather than zero, and the order is that of the day's
    // text.
    std::vector<DayCount> RowsPerDay(const std::string& ssid, const std::string& event) override {
        return Read([&](Conn& c) {
            std::vector<DayCount> out;
            Stmt s(c,
                   "SELECT day, count(*) FROM sheet_rows WHERE ssid = ?1 AND event = ?2 GROUP BY day ORDER "
                   "BY day");
            s.Bind(ssid).Bind(event);
            while (s.Row()) out.push_back({s.Text(0), s.Int(1)});
            return out;
        });
    }

    // The whole list is one job, so either all its events are stored or none are.
    void AddEvents(const std::vector<StoredEvent>& events) override {
        Write([&](Conn& c) {
            for (auto& e : events)
                Stmt(c, "INSERT INTO events(uid, name, param, value, micros) VALUES(?1, ?2, ?3, ?4, ?5)")
                    .Bind(e.uid)
                    .Bind(e.name)
                    .Bind(e.param)
                    .Bind(e.value)
                    .Bind(e.micros)
                    .Done();
            return 0;
        });
    }
    // Counts both the events and the different users behind them: one user sending the same pair
    // three times gives 3 and 1. Pairs come in the order they first appeared, through their lowest
    // seq.
    std::vector<EventCount> CountEvents(const std::string& name) override {
        return Read([&](Conn& c) {
            std::vector<EventCount> out;
            Stmt s(c,
                   "SELECT param, value, count(*), count(DISTINCT uid) FROM events WHERE name = ?1 "
                   "GROUP BY param, value ORDER BY min(seq)");
            s.Bind(name);
            while (s.Row()) out.push_back({s.Text(0), s.Text(1), s.Int(2), s.Int(3)});
            return out;
        });
    }

  private:
    static void Insert(Conn& c, const std::string& ssid, const std::string& sheet, std::int64_t micros,
                       const std::string& event, const std::string& day,
                       const std::vector<std::string>& cells) {
        Stmt(c,
             "INSERT INTO sheet_rows(ssid, sheet, micros, event, day, cells) VALUES(?1, ?2, ?3, ?4, ?5, ?6)")
            .Bind(ssid)
            .Bind(sheet)
            .Bind(micros)
            .Bind(event)
            .Bind(day)
            .Bind(CellsJson(cells))
            .Done();
    }
    static std::vector<FieldText> Fields(Conn& c, const std::string& collection, const std::string& id) {
        std::vector<FieldText> out;
        Stmt s(c,
               "SELECT field, value FROM document_fields WHERE collection = ?1 AND id = ?2 ORDER BY field");
        s.Bind(collection).Bind(id);
        while (s.Row()) out.push_back({s.Text(0), s.Text(1)});
        return out;
    }
    // Empty optional means the field is not stored, which differs from a stored empty text.
    static std::optional<std::string> Field(Conn& c, const std::string& collection, const std::string& id,
                                            const std::string& field) {
        Stmt s(c, "SELECT value FROM document_fields WHERE collection = ?1 AND id = ?2 AND field = ?3");
        s.Bind(collection).Bind(id).Bind(field);
        if (!s.Row()) return std::nullopt;
        return s.Text(0);
    }
    // Inserts or overwrites. The document's own row must be written too, as the callers do first,
    // because GetDoc starts from documents and would not find the fields without it.
    static void StoreField(Conn& c, const std::string& collection, const std::string& id,
                           const std::string& field, const std::string& text) {
        Stmt(c,
             "INSERT INTO document_fields(collection, id, field, value) VALUES(?1, ?2, ?3, ?4) "
             "ON CONFLICT(collection, id, field) DO UPDATE SET value = excluded.value")
            .Bind(collection)
            .Bind(id)
            .Bind(field)
            .Bind(text)
            .Done();
    }
    // A file from before documents were kept by field: its documents move into the new tables in one
    // transaction, so a failure leaves the old table as it was.
    static void MoveWholeDocuments(Conn& c) {
        {
            // The inner block resets this query before the transaction starts.
            Stmt old(c, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'docs'");
            if (!old.Row()) return;
        }
        Exec(c.db, "BEGIN IMMEDIATE");
        try {
            std::vector<std::array<std::string, 3>> docs;
            {
                // Read fully into memory and reset here, because SQLite refuses to drop a table
                // while a query on it is still open.
                Stmt s(c, "SELECT collection, id, body FROM docs");
                while (s.Row()) docs.push_back({s.Text(0), s.Text(1), s.Text(2)});
            }
            for (auto& [collection, id, body] : docs) {
                // If the new tables already hold this document, it is kept, and the old body's
                // fields replace those of the same name.
                Stmt(c, "INSERT INTO documents(collection, id) VALUES(?1, ?2) ON CONFLICT DO NOTHING")
                    .Bind(collection)
                    .Bind(id)
                    .Done();
                for (auto& f : SplitDocument(ParseWholeDocument(body, collection + "/" + id)))
                    StoreField(c, collection, id, f.name, f.text);
            }
            Exec(c.db, "DROP TABLE docs");
            Exec(c.db, "COMMIT");
        } catch (...) {
            // Called directly rather than through Exec, so a failing rollback cannot throw and
            // hide the first error.
            sqlite3_exec(c.db, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    }

    // NOMUTEX drops SQLite's own lock on the connection, so only one thread may use it at a time;
    // taking it out of the pool for the length of a use ensures that.
    std::unique_ptr<Conn> Open() {
        auto c = std::make_unique<Conn>();
        if (sqlite3_open_v2(_file.c_str(), &c->db,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK)
            throw BackendError("cannot open " + _file + ": " +
                               (c->db ? sqlite3_errmsg(c->db) : "out of memory"));
        sqlite3_busy_timeout(c->db, 5000);
        // WAL mode is remembered in the file, but synchronous and foreign_keys belong to the
        // connection, so each new one must set them.
        Exec(c->db, _sync == SqliteSync::Full
                        ? "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON;"
                        : "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;");
        return c;
    }
    std::unique_ptr<Conn> Acquire() {
        {
            std::lock_guard lock(_poolMutex);
            if (!_pool.empty()) {
                // The connection returned last is reused first, being the likeliest to have its
                // statements prepared.
                auto c = std::move(_pool.back());
                _pool.pop_back();
                return c;
            }
        }
        // Opened after the pool's lock is released, so a slow open does not block others. The pool
        // thus grows to the largest number of uses at once.
        return Open();
    }
    void Release(std::unique_ptr<Conn> c) {
        std::lock_guard lock(_poolMutex);
        _pool.push_back(std::move(c));
    }

    // Lends a connection to f and gives it back whether f returns or throws. Statements made
    // inside f are gone by then, so the connection returns with no open cursor. RunBatch borrows
    // its connection here too, so it is not limited to queries.
    template <typename F>
    std::invoke_result_t<F&, Conn&> Read(F f) {
        auto c = Acquire();
        // Declared after c, so it is destroyed first and can still move the connection out.
        struct Back {
            SqliteBackend* self;
            std::unique_ptr<Conn>& c;
            ~Back() { self->Release(std::move(c)); }
        } back{this, c};
        return f(*c);
    }
    // Group commit: writers queue their work; whoever finds no commit running takes every queued job into
    // one transaction (each in its own savepoint, so one job's failure leaves the others), commits once and
    // wakes them. One disk flush then acknowledges many writes.
    struct Job {
        std::function<void(Conn&)> run;
        std::exception_ptr error;
        bool done = false;
    };
    template <typename F>
    std::invoke_result_t<F&, Conn&> Write(F f) {
        using R = std::invoke_result_t<F&, Conn&>;
        std::optional<R> result;
        Job job{[&](Conn& c) { result.emplace(f(c)); }};
        std::unique_lock lock(_queueMutex);
        _queue.push_back(&job);
        // Suppose A is committing when B and C arrive: both queue and wait. When A has finished,
        // whichever wakes first takes both jobs, and the other finds its own already done.
        while (!job.done) {
            if (_committing) {
                _committed.wait(lock);
                continue;
            }
            // Set under the lock, so there is one committer at a time. The lock is then dropped
            // for the database work, letting further writers queue for the next batch.
            _committing = true;
            std::vector<Job*> batch;
            batch.swap(_queue);
            lock.unlock();
            RunBatch(batch);
            lock.lock();
            // Only after RunBatch has committed or recorded the errors, so no caller is told of
            // success before its write is committed.
            for (Job* j : batch) j->done = true;
            _committing = false;
            _committed.notify_all();
        }
        // Checked before the result, because a job can have produced one and still be lost when
        // the commit fails.
        if (job.error) std::rethrow_exception(job.error);
        return std::move(*result);
    }
    void RunBatch(const std::vector<Job*>& batch) {
        Read([&](Conn& c) {
            try {
                // Takes the write lock at once, so no job has to upgrade from reading to writing
                // halfway. If it fails, no job has run and all of them get the error.
                Stmt(c, "BEGIN IMMEDIATE").Done();
            } catch (...) {
                for (Job* j : batch) j->error = std::current_exception();
                return 0;
            }
            for (Job* j : batch) {
                try {
                    Stmt(c, "SAVEPOINT job").Done();
                    j->run(c);
                    Stmt(c, "RELEASE job").Done();
                } catch (...) {
                    j->error = std::current_exception();
                    // ROLLBACK TO undoes the job but leaves its savepoint open; RELEASE removes
                    // it, so the next job does not nest inside. If the second of three jobs
                    // throws, the first and third still commit.
                    sqlite3_exec(c.db, "ROLLBACK TO job; RELEASE job", nullptr, nullptr, nullptr);
                }
            }
            try {
                Stmt(c, "COMMIT").Done();
            } catch (...) {
                // A failed commit can leave the transaction open, and the connection must not
                // return to the pool in that state.
                sqlite3_exec(c.db, "ROLLBACK", nullptr, nullptr, nullptr);
                for (Job* j : batch)
                    if (!j->error) j->error = std::current_exception();
            }
            return 0;
        });
    }

    std::string _file;
    SqliteSync _sync;
    // Two locks, so borrowing a connection does not wait for the writers' queue.
    std::mutex _poolMutex, _queueMutex;
    std::condition_variable _committed;
    bool _committing = false;
    std::vector<Job*> _queue;
    // Idle connections only; one in use belongs to its borrower.
    std::vector<std::unique_ptr<Conn>> _pool;
};

}  // namespace

// Returns after the file is open, the tables exist and any old documents have been moved; a
// failure in these steps reaches the caller as an exception.
std::unique_ptr<Backend> OpenSqliteBackend(const std::string& file, SqliteSync sync) {
    return std::make_unique<SqliteBackend>(file, sync);
}

}  // namespace server
