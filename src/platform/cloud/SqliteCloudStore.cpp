// Embedded cloud store. Each call runs its SQLite work at once (the file is local and small) and queues
// the completion, so callers see the same answer-in-Poll behaviour as with a remote backend.
#include "platform/cloud/SqliteCloudStore.h"

#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <fstream>
#include <iterator>
#include <random>
#include <system_error>

#include "platform/Clock.h"
#include "platform/JsonRead.h"
#include "platform/cloud/CloudJson.h"
#include "platform/Log.h"

namespace engine {
namespace {

using Json = nlohmann::json;

// The pick covers indexes 0 to 61, the 62 letters and digits; index 62 is the terminating zero of
// the array and is never drawn. Each character carries just under 6 bits, so the 28 characters of
// a user id hold about 166 bits and the 20 of a document id about 119.
std::string RandomId(std::size_t length) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device rd;  // the OS's random source: ids are capabilities, they must not be guessable
    std::uniform_int_distribution<int> pick(0, 61);
    std::string id;
    for (std::size_t i = 0; i < length; ++i) id += kAlphabet[pick(rd)];
    return id;
}

struct StmtDeleter {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Stmt = std::unique_ptr<sqlite3_stmt, StmtDeleter>;

// Every operation hands a lambda to Run(), which answers through `_done`. A lambda returns an
// empty string for success or the error text, and fills its result through the reference it is
// given.
class SqliteCloudStore final : public CloudStore {
public:
    using CloudStore::MergeSet;
    SqliteCloudStore(std::filesystem::path db, std::filesystem::path identity)
        : _identityFile(std::move(identity)) {
        std::error_code ec;
        if (db.has_parent_path()) std::filesystem::create_directories(db.parent_path(), ec);
        // Even a failed open normally leaves a handle in `_db`, which supplies the error message
        // and is closed by the destructor. It is null only when SQLite could not allocate one,
        // hence the fixed text.
        if (sqlite3_open_v2(db.c_str(), &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK ||
            !Exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
                  "CREATE TABLE IF NOT EXISTS users(uid TEXT PRIMARY KEY NOT NULL, created INTEGER NOT NULL);"
                  "CREATE TABLE IF NOT EXISTS docs(collection TEXT NOT NULL, id TEXT NOT NULL, body TEXT NOT NULL,"
                  " PRIMARY KEY(collection, id)) WITHOUT ROWID;")) {
            _openError = "cloud database " + db.string() + ": " + (_db ? sqlite3_errmsg(_db) : "cannot open");
            LogError(_openError);
        } else {
            // A statement that meets a lock held by another connection keeps trying for up to 2000
            // ms before it reports an error.
            sqlite3_busy_timeout(_db, 2000);
        }
    }
    ~SqliteCloudStore() override { sqlite3_close_v2(_db); }

    CloudOp<std::string> SignInAnonymously() override {
        return Run<std::string>(false, [this](std::string& uid) -> std::string {
            std::string known = ReadIdentity();
            // The identity counts only if this database knows the user. A file left from another
            // or a deleted database leads to a new user, whose id then replaces the old one in the
            // file.
            if (!known.empty() && UserExists(known)) {
                uid = _user = known;
                return {};
            }
            std::string fresh = RandomId(28);
            // The row is written before the identity file, so the file never names a user that was
            // not stored. The time is bound as text; the INTEGER affinity of the column turns it
            // back into a number.
            if (auto err = Write("INSERT INTO users(uid, created) VALUES(?1, ?2)", {fresh, std::to_string(Now().utcMicros)});
                !err.empty())
                return err;
            if (!WriteIdentity(fresh)) return "cannot keep the sign-in in " + _identityFile.string();
            uid = _user = fresh;
            return {};
        });
    }
    std::string UserId() const override { return _user; }

    CloudOp<std::optional<CloudDocument>> Get(const std::string& collection, const std::string& id) override {
        return Run<std::optional<CloudDocument>>(true, [=, this](std::optional<CloudDocument>& out) {
            return Read(collection, id, out);
        });
    }

    CloudOp<CloudDocument> MergeSet(const std::string& collection, const std::string& id,
                                    CloudDocument fields, std::vector<std::string> replaced) override {
        return Run<CloudDocument>(true, [=, this](CloudDocument& out) -> std::string {
            if (!CloudDepthWithin(fields)) return TooDeep();
            // IMMEDIATE takes the write lock before the read. With a plain BEGIN another
            // connection could write between our read and our write, and the merge would be built
            // on an outdated body.
            if (!Exec("BEGIN IMMEDIATE")) return Error("merge");
            std::optional<CloudDocument> doc;
            std::string err = Read(collection, id, doc);
            if (err.empty()) {
                // A missing document is merged as an empty one, so the same path creates and
                // updates. `out` may already be filled when a later step fails; Run() then passes
                // on only the error.
                out = doc.value_or(CloudDocument{});
                CloudMerge(out, fields, Now(), replaced);
                err = Write("INSERT INTO docs(collection, id, body) VALUES(?1, ?2, ?3) "
                            "ON CONFLICT(collection, id) DO UPDATE SET body = excluded.body",
                            {collection, id, CloudToJson(CloudValue(out)).dump()});
            }
            if (!err.empty() || !Exec("COMMIT")) {
                // The message is taken before the ROLLBACK, because SQLite keeps only the outcome
                // of the latest call on the connection. A failed BEGIN returned earlier and has
                // nothing to roll back.
                if (err.empty()) err = Error("merge");
                Exec("ROLLBACK");
            }
            return err;
        });
    }

    CloudOp<std::string> Add(const std::string& collection, CloudDocument fields) override {
        return Run<std::string>(true, [=, this](std::string& out) {
            if (!CloudDepthWithin(fields)) return TooDeep();
            CloudDocument doc;
            CloudMerge(doc, fields, Now());
            out = RandomId(20);
            // There is no conflict clause here, unlike in MergeSet(): should an id ever repeat,
            // the insert fails and the existing document stays as it was.
            return Write("INSERT INTO docs(collection, id, body) VALUES(?1, ?2, ?3)",
                         {collection, out, CloudToJson(CloudValue(doc)).dump()});
        });
    }

    CloudOp<CloudTime> ServerTime() override {
        return Run<CloudTime>(false, [](CloudTime& out) {
            out = Now();
            return std::string();
        });
    }

    // The embedded store keeps no analytics.
    CloudOp<bool> LogEvents(std::vector<CloudEvent>) override {
        return Run<bool>(true, [](bool& out) {
            out = true;
            return std::string();
        });
    }

    void Poll() override { _done.Run(); }

private:
    static std::string TooDeep() {
        return "document nested deeper than " + std::to_string(kCloudMaxDepth) + " levels";
    }
    static CloudTime Now() { return CloudTime{Clock().UtcNowMicros()}; }

    // Does the work now and completes the operation in the next Poll(). `work` answers an error text.
    template <typename T, typename Work>
    CloudOp<T> Run(bool needsUser, Work work) {
        // The open error is tested first, so no work touches a database that failed to open.
        // Failures are queued just like successes, so the caller always holds the operation before
        // it completes. The lambda shares ownership of `op`, which keeps it alive until Poll()
        // even if the caller has dropped it.
        auto op = std::make_shared<CloudOperation<T>>();
        std::string err;
        T result{};
        if (!_openError.empty())
            err = _openError;
        else if (needsUser && _user.empty())
            err = "not signed in";
        else
            err = work(result);
        _done.Queue([op, err = std::move(err), result = std::move(result)]() mutable {
            if (err.empty())
                op->Succeed(std::move(result));
            else
                op->Fail(std::move(err));
        });
        return op;
    }

    bool Exec(const char* sql) { return sqlite3_exec(_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }
    // Reads the connection's latest error, so it must be called before any other statement runs on
    // `_db`.
    std::string Error(const char* what) const { return std::string(what) + ": " + sqlite3_errmsg(_db); }

    Stmt Prepare(const char* sql, const std::vector<std::string>& args) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(_db, sql, -1, &s, nullptr) != SQLITE_OK) return nullptr;
        // Parameters count from 1, so args[0] fills ?1. SQLITE_TRANSIENT makes SQLite copy each
        // text: in Read() the argument vector is a temporary that is gone before the statement is
        // stepped.
        for (std::size_t i = 0; i < args.size(); ++i)
            sqlite3_bind_text(s, static_cast<int>(i + 1), args[i].data(), static_cast<int>(args[i].size()),
                              SQLITE_TRANSIENT);
        return Stmt(s);
    }
    std::string Write(const char* sql, const std::vector<std::string>& args) {
        Stmt s = Prepare(sql, args);
        if (!s || sqlite3_step(s.get()) != SQLITE_DONE) return Error("write");
        return {};
    }
    std::string Read(const std::string& collection, const std::string& id, std::optional<CloudDocument>& out) {
        Stmt s = Prepare("SELECT body FROM docs WHERE collection = ?1 AND id = ?2", {collection, id});
        if (!s) return Error("read");
        int rc = sqlite3_step(s.get());
        // Finishing without a row means that the document does not exist. That is a success with
        // an empty `out`, not an error.
        if (rc == SQLITE_DONE) {
            out.reset();
            return {};
        }
        if (rc != SQLITE_ROW) return Error("read");
        // The text belongs to the statement and is valid only until that is stepped again or
        // finalized; `s` lives to the end of the function, past the parsing.
        auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0));
        Json j;
        std::string why;
        // Each map is a list holding an object: two levels of JSON per level of the document.
        if (!ReadJson(text ? text : "", j, why, {.maxDepth = 2 * kCloudMaxDepth + 2}))
            return "document " + collection + "/" + id + " cannot be read: " + why;
        try {
            out = CloudDocumentFromJson(j);
        } catch (const std::exception&) {
            return "document " + collection + "/" + id + " cannot be read";
        }
        return {};
    }
    bool UserExists(const std::string& uid) {
        Stmt s = Prepare("SELECT 1 FROM users WHERE uid = ?1", {uid});
        return s && sqlite3_step(s.get()) == SQLITE_ROW;
    }

    std::string ReadIdentity() const {
        std::ifstream in(_identityFile);
        std::string uid;
        std::getline(in, uid);
        return uid;
    }
    bool WriteIdentity(const std::string& uid) const {
        std::error_code ec;
        if (_identityFile.has_parent_path()) std::filesystem::create_directories(_identityFile.parent_path(), ec);
        // The id goes to a neighbouring file that is then renamed over the real one, so a failed
        // write leaves the previous identity intact. The inner block closes the stream before the
        // rename.
        auto tmp = _identityFile;
        tmp += ".tmp";
        {
            std::ofstream out(tmp, std::ios::trunc);
            out << uid << "\n";
            if (!out.flush()) return false;
        }
        std::filesystem::rename(tmp, _identityFile, ec);
        return !ec;
    }

    std::filesystem::path _identityFile;
    sqlite3* _db = nullptr;
    std::string _openError;
    // Empty until a sign-in succeeds; operations that need a user fail with "not signed in" while
    // it is.
    std::string _user;
    CloudCompletions _done;
};

}  // namespace

std::unique_ptr<CloudStore> MakeSqliteCloudStore(const std::filesystem::path& databaseFile,
                                                 const std::filesystem::path& identityFile) {
    return std::make_unique<SqliteCloudStore>(databaseFile, identityFile);
}

}  // namespace engine
