// PostgreSQL through libpq: a pool of connections, every statement with bound parameters, a merge as one
// transaction holding the document's row lock (documents are kept one row per field, see StoredFields.h).
// Commits are synchronous (the server's default), so an acknowledged write survives a crash of either
// process.
#include <libpq-fe.h>
#include <nlohmann/json.hpp>

#include <condition_variable>
#include <mutex>
#include <type_traits>

#include "Backend.h"
#include "StoredFields.h"

namespace server {
namespace {

using Json = nlohmann::json;
using engine::CloudDocument;

// Run at each start, so every statement is IF NOT EXISTS. A document has a row in documents even
// when it has no fields: that row is what a merge locks and what tells an empty document from a
// missing one. No foreign key ties document_fields to it, so code that stores fields must insert
// the documents row itself. seq keeps the order in which sheet rows and events were written; cells
// holds a JSON array of texts.
const char* kSchema =
    "CREATE TABLE IF NOT EXISTS users(uid TEXT PRIMARY KEY, token_hash TEXT NOT NULL UNIQUE, created BIGINT "
    "NOT NULL);"
    "CREATE TABLE IF NOT EXISTS documents(collection TEXT NOT NULL, id TEXT NOT NULL,"
    " PRIMARY KEY(collection, id));"
    "CREATE TABLE IF NOT EXISTS document_fields(collection TEXT NOT NULL, id TEXT NOT NULL, field TEXT NOT "
    "NULL,"
    " value TEXT NOT NULL, PRIMARY KEY(collection, id, field));"
    "CREATE TABLE IF NOT EXISTS failures(k TEXT PRIMARY KEY, win BIGINT NOT NULL, n BIGINT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS sheet_rows(seq BIGSERIAL PRIMARY KEY, ssid TEXT NOT NULL, sheet TEXT NOT "
    "NULL,"
    " micros BIGINT NOT NULL, event TEXT NOT NULL, day TEXT NOT NULL, cells TEXT NOT NULL);"
    "CREATE INDEX IF NOT EXISTS sheet_rows_by_sheet ON sheet_rows(ssid, sheet, seq);"
    "CREATE TABLE IF NOT EXISTS events(seq BIGSERIAL PRIMARY KEY, uid TEXT NOT NULL, name TEXT NOT NULL,"
    " param TEXT NOT NULL, value TEXT NOT NULL, micros BIGINT NOT NULL);"
    "CREATE INDEX IF NOT EXISTS events_by_name ON events(name, param, value);";

// libpq allocates results itself, so they must go back through PQclear, not delete.
struct ResultDeleter {
    void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// Thrown by Run when a unique key is already taken. It is not a std::exception, so a statement
// that can hit a unique key must either carry ON CONFLICT or have its caller catch this, as
// CreateUser and InsertDoc do.
struct Conflict {};

// A borrowed connection with the query helpers. It does not close the connection, and must not be
// kept after the callback given to With or Transaction returns.
class Pg {
  public:
    explicit Pg(PGconn* c) : _c(c) {}
    Result Run(const char* sql, const std::vector<std::string>& args = {}) {
        std::vector<const char*> values;
        // These pointers look into args, which stays alive until the statement has run.
        for (auto& a : args) values.push_back(a.c_str());
        // Types are left for the server to infer and parameters go as zero-terminated text. The
        // last 0 asks for results as text too, which Text and Int rely on.
        Result r(PQexecParams(_c, sql, static_cast<int>(values.size()), nullptr, values.data(), nullptr,
                              nullptr, 0));
        auto status = PQresultStatus(r.get());
        if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return r;
        // libpq may give a null result, for instance when it runs out of memory; its status then
        // reads as a fatal error and there is no SQLSTATE, hence the null check before the
        // comparison.
        const char* state = PQresultErrorField(r.get(), PG_DIAG_SQLSTATE);
        if (state && std::string(state) == "23505") throw Conflict{};  // unique violation
        throw BackendError(std::string("postgresql: ") + PQerrorMessage(_c));
    }
    // Several statements without parameters (the schema).
    void Script(const char* sql) {
        // PQexec takes several statements in one string, which PQexecParams refuses. They run as
        // one implicit transaction, so a failing statement undoes those before it.
        Result r(PQexec(_c, sql));
        if (PQresultStatus(r.get()) != PGRES_COMMAND_OK)
            throw BackendError(std::string("postgresql: ") + PQerrorMessage(_c));
    }
    // A NULL column comes back as empty text, so a query that can yield NULL needs PQgetisnull
    // first, as in GetDoc.
    static std::string Text(const Result& r, int row, int col) {
        return std::string(PQgetvalue(r.get(), row, col),
                           static_cast<std::size_t>(PQgetlength(r.get(), row, col)));
    }
    // For columns that hold a number, such as a count of "12"; empty or non-numeric text makes
    // std::stoll throw.
    static std::int64_t Int(const Result& r, int row, int col) { return std::stoll(Text(r, row, col)); }

  private:
    PGconn* _c;
};

// Reverses the dump in Insert. Malformed text parses to a discarded value, which is not an array,
// and so gives no cells instead of an exception.
std::vector<std::string> CellsFrom(const std::string& text) {
    Json j = Json::parse(text, nullptr, false);
    return j.is_array() ? j.get<std::vector<std::string>>() : std::vector<std::string>{};
}

class PostgresBackend final : public Backend {
  public:
    // The pool is filled here and never grows. size must be at least 1, because With waits for a
    // free connection and would wait for ever on an empty pool.
    PostgresBackend(std::string conninfo, int size) : _conninfo(std::move(conninfo)) {
        for (int i = 0; i < size; ++i) _free.push_back(Connect());
        With([](Pg& pg) {
            // A session lock, not a transaction lock: it has to hold across the BEGIN and COMMIT
            // inside MoveWholeDocuments. It belongs to the connection, so taking and releasing it
            // happen within one With. The schema comes before the move, which writes into the new
            // tables.
            pg.Run("SELECT pg_advisory_lock(72351)");  // instances starting together create the schema once
            pg.Script(kSchema);
            MoveWholeDocuments(pg);
            pg.Run("SELECT pg_advisory_unlock(72351)");
            return 0;
        });
    }
    ~PostgresBackend() override {
        // Closes the idle connections; one still lent out by With is not in the list, so no call
        // may be running when the backend is destroyed.
        for (auto* c : _free) PQfinish(c);
    }

    // False when either the uid or the token hash is already taken, since both are unique; the
    // caller then draws new ones.
    bool CreateUser(const std::string& uid, const std::string& tokenHash, std::int64_t micros) override {
        return With([&](Pg& pg) {
            try {
                pg.Run("INSERT INTO users(uid, token_hash, created) VALUES($1, $2, $3)",
                       {uid, tokenHash, std::to_string(micros)});
                return true;
            } catch (const Conflict&) {
                return false;
            }
        });
    }
    std::optional<std::string> UserForToken(const std::string& tokenHash) override {
        return With([&](Pg& pg) -> std::optional<std::string> {
            auto r = pg.Run("SELECT uid FROM users WHERE token_hash = $1", {tokenHash});
            if (PQntuples(r.get()) == 0) return std::nullopt;
            return Pg::Text(r, 0, 0);
        });
    }

    std::optional<std::string> GetDoc(const std::string& collection, const std::string& id) override {
        return With([&](Pg& pg) -> std::optional<std::string> {
            // One statement, so the fields belong to one version of the document.
            auto r = pg.Run(
                "SELECT f.field, f.value FROM documents d LEFT JOIN document_fields f"
                " ON f.collection = d.collection AND f.id = d.id WHERE d.collection = $1 AND d.id = $2"
                " ORDER BY f.field COLLATE \"C\"",
                {collection, id});
            if (PQntuples(r.get()) == 0) return std::nullopt;
            std::vector<FieldText> fields;
            // Skips the NULL row of a document without fields, which would otherwise show up as a
            // field with an empty name.
            for (int i = 0; i < PQntuples(r.get()); ++i)
                if (!PQgetisnull(r.get(), i, 0)) fields.push_back({Pg::Text(r, i, 0), Pg::Text(r, i, 1)});
            return DocumentText(fields);
        });
    }
    std::string MergeDoc(const std::string& collection, const std::string& id, const CloudDocument& fields,
                         const std::vector<std::string>& replaced, engine::CloudTime now) override {
        // Planned before the transaction begins, so the row lock is not held during this work.
        const std::vector<PlannedField> plan = PlanMerge(fields, replaced, now);
        return Transaction([&](Pg& pg) {
            // Makes sure there is a row to lock, since FOR UPDATE on a missing row locks nothing.
            // Of two first merges of the same document, the second waits here until the first has
            // finished.
            pg.Run("INSERT INTO documents(collection, id) VALUES($1, $2) ON CONFLICT DO NOTHING",
                   {collection, id});
            // From here to the commit, other merges of this document wait. Without the lock two of
            // them could read the same stored value, and the later write would drop the earlier
            // one's change.
            pg.Run("SELECT 1 FROM documents WHERE collection = $1 AND id = $2 FOR UPDATE", {collection, id});
            for (const PlannedField& f : plan) {
                std::string text = f.text;
                if (f.mergesIntoStored) {
                    // Read after the lock is taken, so the value includes what the previous merge
                    // committed. A field not stored yet is passed on as nullopt.
                    auto r = pg.Run(
                        "SELECT value FROM document_fields WHERE collection = $1 AND id = $2 AND field = $3",
                        {collection, id, f.name});
                    text =
                        MergedText(f, PQntuples(r.get()) ? std::optional(Pg::Text(r, 0, 0)) : std::nullopt);
                }
                StoreField(pg, collection, id, f.name, text);
            }
            // Read back inside the transaction, so the answer holds both this merge's writes and
            // the fields it left alone, with no other merge in between.
            return DocumentText(Fields(pg, collection, id));
        });
    }
    bool InsertDoc(const std::string& collection, const std::string& id, const CloudDocument& doc) override {
        const auto texts = SplitDocument(doc);
        return Transaction([&](Pg& pg) {
            try {
                pg.Run("INSERT INTO documents(collection, id) VALUES($1, $2)", {collection, id});
            } catch (const Conflict&) {
                // The failed INSERT has aborted the transaction. Transaction still sends COMMIT,
                // which PostgreSQL then carries out as a rollback without reporting an error, so
                // false reaches the caller normally.
                return false;
            }
            for (auto& f : texts) StoreField(pg, collection, id, f.name, f.text);
            return true;
        });
    }

    std::int64_t AddFailure(const std::string& key, std::int64_t window) override {
        return With([&](Pg& pg) {
            // One statement, so simultaneous failures are not lost. There is one row per key, and
            // f is the row before the update: with win 7 and n 3 stored, a failure in window 7
            // returns 4, while one in window 8 starts over and returns 1.
            auto r = pg.Run(
                "INSERT INTO failures AS f(k, win, n) VALUES($1, $2, 1) ON CONFLICT(k) DO UPDATE SET "
                "n = CASE WHEN f.win = excluded.win THEN f.n + 1 ELSE 1 END, win = excluded.win RETURNING n",
                {key, std::to_string(window)});
            return Pg::Int(r, 0, 0);
        });
    }
    std::int64_t Failures(const std::string& key, std::int64_t window) override {
        return With([&](Pg& pg) -> std::int64_t {
            // A row left from another window does not match and counts as 0.
            auto r =
                pg.Run("SELECT n FROM failures WHERE k = $1 AND win = $2", {key, std::to_string(window)});
            return PQntuples(r.get()) ? Pg::Int(r, 0, 0) : 0;
        });
    }

    void AppendRow(const std::string& ssid, const std::string& sheet, const std::vector<std::string>& title,
                   const std::vector<std::string>& cells, std::int64_t micros) override {
        Transaction([&](Pg& pg) {
            // Held until the transaction ends and shared with ReplaceSheet. Without it two first
            // appends could both find the sheet empty and both write the title. Two sheets whose
            // hashes collide merely wait for each other.
            pg.Run("SELECT pg_advisory_xact_lock(hashtext($1 || '/' || $2))", {ssid, sheet});
            auto any =
                pg.Run("SELECT 1 FROM sheet_rows WHERE ssid = $1 AND sheet = $2 LIMIT 1", {ssid, sheet});
            // The title is stored as an ordinary row with an empty event: Rows returns it first,
            // while LastRows passes over it.
            if (PQntuples(any.get()) == 0 && !title.empty()) Insert(pg, ssid, sheet, micros, "", "", title);
            Insert(pg, ssid, sheet, micros, RowEvent(title, cells), RowDay(title, cells, micros), cells);
            return 0;
        });
    }
    void ReplaceSheet(const std::string& ssid, const std::string& sheet,
                      const std::vector<std::vector<std::string>>& rows, std::int64_t micros) override {
        Transaction([&](Pg& pg) {
            pg.Run("SELECT pg_advisory_xact_lock(hashtext($1 || '/' || $2))", {ssid, sheet});
            // Deletion and new rows commit together, so a reader sees the old sheet or the new
            // one, never a half-filled one. An empty list of rows leaves the sheet empty, and the
            // next append may write a title again.
            pg.Run("DELETE FROM sheet_rows WHERE ssid = $1 AND sheet = $2", {ssid, sheet});
            for (auto& r : rows) Insert(pg, ssid, sheet, micros, "", "", r);
            return 0;
        });
    }
    std::vector<SheetRow> Rows(const std::string& ssid, const std::string& sheet) override {
        return With([&](Pg& pg) {
            auto r =
                pg.Run("SELECT micros, cells FROM sheet_rows WHERE ssid = $1 AND sheet = $2 ORDER BY seq",
                       {ssid, sheet});
            std::vector<SheetRow> out;
            for (int i = 0; i < PQntuples(r.get()); ++i)
                out.push_back({Pg::Int(r, i, 0), CellsFrom(Pg::Text(r, i, 1))});
            return out;
        });
    }
    std::vector<SheetRow> LastRows(const std::string& ssid, int count) override {
        return With([&](Pg& pg) {
            // Newest first, across the workbook's sheets. Rows with an empty event, the titles and
            // whatever ReplaceSheet wrote, are left out.
            auto r = pg.Run(
                "SELECT micros, sheet, cells FROM sheet_rows WHERE ssid = $1 AND event <> '' "
                "ORDER BY seq DESC LIMIT $2",
                {ssid, std::to_string(count)});
            std::vector<SheetRow> out;
            for (int i = 0; i < PQntuples(r.get()); ++i) {
                SheetRow row{Pg::Int(r, i, 0), CellsFrom(Pg::Text(r, i, 2))};
                // The sheet's name becomes cell 0, so the row's own first cell is at index 1.
                row.cells.insert(row.cells.begin(), Pg::Text(r, i, 1));
                out.push_back(std::move(row));
            }
            return out;
        });
    }
    std::vector<DayCount> RowsPerDay(const std::string& ssid, const std::string& event) override {
        return With([&](Pg& pg) {
            // The day is worked out from micros in UTC, not taken from the day column: 86400000000
            // is second 86400, so 1970-01-02. Days without rows are absent, not zero.
            auto r = pg.Run(
                "SELECT to_char(to_timestamp(micros / 1000000) AT TIME ZONE 'UTC', 'YYYY-MM-DD') AS d,"
                " count(*) FROM sheet_rows WHERE ssid = $1 AND event = $2 GROUP BY d ORDER BY d",
                {ssid, event});
            std::vector<DayCount> out;
            for (int i = 0; i < PQntuples(r.get()); ++i) out.push_back({Pg::Text(r, i, 0), Pg::Int(r, i, 1)});
            return out;
        });
    }

    void AddEvents(const std::vector<StoredEvent>& events) override {
        // The batch is stored whole or not at all.
        Transaction([&](Pg& pg) {
            for (auto& e : events)
                pg.Run("INSERT INTO events(uid, name, param, value, micros) VALUES($1, $2, $3, $4, $5)",
                       {e.uid, e.name, e.param, e.value, std::to_string(e.micros)});
            return 0;
        });
    }
    std::vector<EventCount> CountEvents(const std::string& name) override {
        return With([&](Pg& pg) {
            // Groups come in the order their first event was stored. The two counts are events and
            // distinct users: one user sending the same value three times gives 3 and 1.
            auto r = pg.Run(
                "SELECT param, value, count(*), count(DISTINCT uid) FROM events WHERE name = $1 "
                "GROUP BY param, value ORDER BY min(seq)",
                {name});
            std::vector<EventCount> out;
            for (int i = 0; i < PQntuples(r.get()); ++i)
                out.push_back({Pg::Text(r, i, 0), Pg::Text(r, i, 1), Pg::Int(r, i, 2), Pg::Int(r, i, 3)});
            return out;
        });
    }

  private:
    static void Insert(Pg& pg, const std::string& ssid, const std::string& sheet, std::int64_t micros,
                       const std::string& event, const std::string& day,
                       const std::vector<std::string>& cells) {
        // Callers run this inside a transaction holding the sheet's advisory lock. dump throws on
        // cells that are not UTF-8, which undoes the whole append or replacement.
        pg.Run(
            "INSERT INTO sheet_rows(ssid, sheet, micros, event, day, cells) VALUES($1, $2, $3, $4, $5, $6)",
            {ssid, sheet, std::to_string(micros), event, day, Json(cells).dump()});
    }
    static std::vector<FieldText> Fields(Pg& pg, const std::string& collection, const std::string& id) {
        auto r = pg.Run(
            "SELECT field, value FROM document_fields WHERE collection = $1 AND id = $2 ORDER BY field "
            "COLLATE \"C\"",
            {collection, id});
        std::vector<FieldText> out;
        for (int i = 0; i < PQntuples(r.get()); ++i) out.push_back({Pg::Text(r, i, 0), Pg::Text(r, i, 1)});
        return out;
    }
    static void StoreField(Pg& pg, const std::string& collection, const std::string& id,
                           const std::string& field, const std::string& text) {
        // Replaces the stored value outright; any merging with the old one is the caller's job,
        // done beforehand under the document's lock.
        pg.Run(
            "INSERT INTO document_fields(collection, id, field, value) VALUES($1, $2, $3, $4) "
            "ON CONFLICT(collection, id, field) DO UPDATE SET value = excluded.value",
            {collection, id, field, text});
    }
    // A database from before documents were kept by field: its documents move into the new tables in one
    // transaction, so a failure leaves the old table as it was.
    static void MoveWholeDocuments(Pg& pg) {
        // to_regclass gives NULL for a table that does not exist, so this reads "t" just while the
        // old table is there.
        auto old = pg.Run("SELECT to_regclass('docs') IS NOT NULL");
        if (Pg::Text(old, 0, 0) != "t") return;
        pg.Run("BEGIN");
        try {
            auto r = pg.Run("SELECT collection, id, body FROM docs");
            for (int i = 0; i < PQntuples(r.get()); ++i) {
                const std::string collection = Pg::Text(r, i, 0), id = Pg::Text(r, i, 1);
                pg.Run("INSERT INTO documents(collection, id) VALUES($1, $2) ON CONFLICT DO NOTHING",
                       {collection, id});
                for (auto& f : SplitDocument(ParseWholeDocument(Pg::Text(r, i, 2), collection + "/" + id)))
                    StoreField(pg, collection, id, f.name, f.text);
            }
            // PostgreSQL can roll back a DROP, so the old table goes in the same commit that makes
            // the copies visible, and the next start finds nothing to move.
            pg.Run("DROP TABLE docs");
            pg.Run("COMMIT");
        } catch (...) {
            // On a broken connection ROLLBACK fails as well; that error is swallowed so the caller
            // gets the one that caused it.
            try {
                pg.Run("ROLLBACK");
            } catch (...) {
            }
            throw;
        }
    }

    PGconn* Connect() {
        PGconn* c = PQconnectdb(_conninfo.c_str());
        if (PQstatus(c) != CONNECTION_OK) {
            // A failed attempt still returns a handle that must be finished. The message lives
            // inside it, so it is copied first.
            std::string err = PQerrorMessage(c);
            PQfinish(c);
            throw BackendError("postgresql: cannot connect: " + err);
        }
        // Silences notices, such as those IF NOT EXISTS raises at each start for tables already
        // there.
        PQclear(PQexec(c, "SET client_min_messages = warning"));
        return c;
    }

    template <typename F>
    std::invoke_result_t<F&, Pg&> With(F f) {
        // Lends a pooled connection to f, waiting while none is free. f must not call another
        // method that uses With: it would hold one connection while waiting for a second, and with
        // a pool of one it would wait for ever.
        PGconn* c = nullptr;
        {
            std::unique_lock lock(_mutex);
            _available.wait(lock, [&] { return !_free.empty(); });
            c = _free.back();
            _free.pop_back();
        }
        // Gives the connection back on return and on exception alike. The reset comes before the
        // mutex is taken, so a slow reconnect does not hold up the other threads.
        struct Back {
            PostgresBackend* self;
            PGconn*& c;
            ~Back() {
                if (PQstatus(c) != CONNECTION_OK) PQreset(c);  // the next user gets a live one
                std::lock_guard lock(self->_mutex);
                self->_free.push_back(c);
                self->_available.notify_one();
            }
        } back{this, c};
        Pg pg(c);
        return f(pg);
    }
    template <typename F>
    std::invoke_result_t<F&, Pg&> Transaction(F f) {
        // Commits when f returns, even when it returns false, and rolls back when f or the COMMIT
        // throws. The result is handed on after the commit has succeeded. It is kept in a
        // variable, so f must return a value; callers with nothing to say return 0.
        return With([&](Pg& pg) {
            pg.Run("BEGIN");
            try {
                auto r = f(pg);
                pg.Run("COMMIT");
                return r;
            } catch (...) {
                try {
                    pg.Run("ROLLBACK");
                } catch (...) {
                }
                throw;
            }
        });
    }

    std::string _conninfo;
    std::mutex _mutex;
    std::condition_variable _available;
    // The idle connections, guarded by _mutex; a connection in use is held by its With call alone.
    std::vector<PGconn*> _free;
};

}  // namespace

// Throws BackendError when a connection cannot be opened, so a server with unreachable storage
// fails at start.
std::unique_ptr<Backend> OpenPostgresBackend(const std::string& conninfo, int connections) {
    return std::make_unique<PostgresBackend>(conninfo, connections);
}

}  // namespace server
