#pragma once
// Where the service keeps everything: users (token hashes only), cloud documents, counters of failed
// look-ups, spreadsheet rows and analytics events. Every call is safe from many threads at once and is
// durable when it returns; failures throw BackendError.
#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/cloud/CloudValue.h"

namespace server {

struct BackendError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct StoredEvent {
    std::string uid, name, param, value;
    std::int64_t micros = 0;
};

struct SheetRow {
    std::int64_t micros = 0;  // when it was stored
    std::vector<std::string> cells;
};

// One group of a count: how many events (and distinct users) had this parameter and value.
struct EventCount {
    std::string param, value;
    std::int64_t events = 0, users = 0;
};

struct DayCount {
    std::string day;  // YYYY-MM-DD, UTC
    std::int64_t count = 0;
};

// The analytics event a row records: its cell under the title "イベント名", or empty.
inline std::string RowEvent(const std::vector<std::string>& title, const std::vector<std::string>& cells) {
    for (std::size_t i = 0; i < title.size() && i < cells.size(); ++i)
        if (title[i] == "イベント名") return cells[i];
    return {};
}

// The day a row counts for: the date of its "タイムスタンプ" cell (the player's local time, yyyy/MM/dd...)
// when it has one, else the UTC day it was stored.
inline std::string RowDay(const std::vector<std::string>& title, const std::vector<std::string>& cells,
                          std::int64_t micros) {
    for (std::size_t i = 0; i < title.size() && i < cells.size(); ++i) {
        const std::string& c = cells[i];
        if (title[i] == "タイムスタンプ" && c.size() >= 10 && c[4] == '/' && c[7] == '/') {
            std::string d = c.substr(0, 10);
            d[4] = d[7] = '-';
            bool digits = true;
            for (std::size_t k : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u})
                digits = digits && d[k] >= '0' && d[k] <= '9';
            if (digits) return d;
        }
    }
    const std::time_t t = static_cast<std::time_t>(micros / 1000000);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[16];
    std::strftime(buf, sizeof buf, "%Y-%m-%d", &tm);
    return buf;
}

class Backend {
  public:
    virtual ~Backend() = default;

    // False when the id is taken (the caller draws another).
    virtual bool CreateUser(const std::string& uid, const std::string& tokenHash, std::int64_t micros) = 0;
    virtual std::optional<std::string> UserForToken(const std::string& tokenHash) = 0;

    // The document as a JSON object of its fields' tagged texts, or none.
    virtual std::optional<std::string> GetDoc(const std::string& collection, const std::string& id) = 0;
    // Merges in one transaction (see CloudMerge; `fields` already checked) and answers the document's
    // text after it.
    virtual std::string MergeDoc(const std::string& collection, const std::string& id,
                                 const engine::CloudDocument& fields,
                                 const std::vector<std::string>& replaced, engine::CloudTime now) = 0;
    // False when the id is taken.
    virtual bool InsertDoc(const std::string& collection, const std::string& id,
                           const engine::CloudDocument& doc) = 0;

    // Failure counters in fixed windows: Add counts one more and answers the count of `window`.
    virtual std::int64_t AddFailure(const std::string& key, std::int64_t window) = 0;
    virtual std::int64_t Failures(const std::string& key, std::int64_t window) = 0;

    // Spreadsheets: `title` is stored first when the sheet is still empty.
    virtual void AppendRow(const std::string& ssid, const std::string& sheet,
                           const std::vector<std::string>& title, const std::vector<std::string>& cells,
                           std::int64_t micros) = 0;
    virtual void ReplaceSheet(const std::string& ssid, const std::string& sheet,
                              const std::vector<std::vector<std::string>>& rows, std::int64_t micros) = 0;
    virtual std::vector<SheetRow> Rows(const std::string& ssid, const std::string& sheet) = 0;
    // The last `count` rows of a whole spreadsheet, newest first, with their sheet name as cell 0.
    virtual std::vector<SheetRow> LastRows(const std::string& ssid, int count) = 0;
    // Rows per day (see RowDay) whose event column holds `event`.
    virtual std::vector<DayCount> RowsPerDay(const std::string& ssid, const std::string& event) = 0;

    virtual void AddEvents(const std::vector<StoredEvent>& events) = 0;
    virtual std::vector<EventCount> CountEvents(const std::string& name) = 0;
};

// Full: an acknowledged write is on the disk. Normal: it survives the server being killed, not a power cut.
enum class SqliteSync { Full, Normal };
std::unique_ptr<Backend> OpenSqliteBackend(const std::string& file, SqliteSync sync = SqliteSync::Full);
std::unique_ptr<Backend> OpenPostgresBackend(const std::string& conninfo, int connections);

}  // namespace server
