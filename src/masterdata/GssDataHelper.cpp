/*
 * Searches a process-wide list of workbooks for tables, and talks to the spreadsheet endpoint over
 * HTTP. A download builds a GET, waits for it frame by frame, trims the answer and passes the text
 * to a callback; a post packs its fields as JSON and runs as a task on a host component that is
 * created on demand. The workbook list, the endpoint override and the host live in function-local
 * statics without a lock. Lookups made before SetWorkbooks find an empty list and answer null or
 * none.
 */
#include "masterdata/GssDataHelper.h"

#include <algorithm>
#include <charconv>
#include <nlohmann/json.hpp>

#include "app/AppConfig.h"
#include "masterdata/GssObject.h"
#include "masterdata/GssText.h"
#include "platform/Scene.h"
#include "platform/net/Http.h"

namespace {

// Built on the first call, so it is ready even for code that runs during static initialisation.
std::vector<std::shared_ptr<const GssObject>>& List() {
    static std::vector<std::shared_ptr<const GssObject>> list;
    return list;
}

// Only an empty optional falls back to the configuration; an override holding an empty string
// still counts as set.
std::optional<std::string>& EndpointOverride() {
    static std::optional<std::string> url;
    return url;
}

// The component can be destroyed along with its object, so the raw pointer may be followed only
// after `alive` has confirmed it.
struct Host {
    GssDataHelper* component = nullptr;
    engine::Weak alive;
};
Host& TheHost() {
    static Host host;
    return host;
}

// Checked once a frame. Polling here too keeps the wait working where no frame hook polls the network.
engine::WaitUntil Finished(std::shared_ptr<engine::HttpOperation> op) {
    // The lambda holds its own shared pointer, which keeps the operation alive for as long as the
    // wait is.
    return engine::WaitUntil{[op] {
        if (!op->IsDone()) engine::PollHttp();
        return op->IsDone();
    }};
}

// Keeps the parts that are whole integers and drops the rest without a word: "1, 3,x,4b" with ','
// gives {1, 3}.
std::vector<int> Numbers(std::string_view text, char sep) {
    std::vector<int> out;
    for (const std::string& part : GssText::Split(text, sep)) {
        // from_chars does not skip leading blanks, and the test below wants every character used,
        // so blanks on both sides go first.
        std::string_view p = part;
        while (!p.empty() && p.front() == ' ') p.remove_prefix(1);
        while (!p.empty() && p.back() == ' ') p.remove_suffix(1);
        int v = 0;
        auto [end, ec] = std::from_chars(p.data(), p.data() + p.size(), v);
        if (ec == std::errc() && end == p.data() + p.size() && !p.empty()) out.push_back(v);
    }
    return out;
}

// The value after `key` up to the next '&' (options may carry more than the selection).
std::optional<std::string_view> OptionValue(std::string_view option, std::string_view key) {
    const std::size_t p = option.find(key);
    if (p == std::string_view::npos) return std::nullopt;
    std::string_view v = option.substr(p + key.size());
    // With no '&' left, find gives npos and substr keeps the whole rest.
    return v.substr(0, v.find('&'));
}

}  // namespace

// --- workbooks -------------------------------------------------------------------------------------------

void GssDataHelper::SetWorkbooks(std::vector<std::shared_ptr<const GssObject>> workbooks) {
    // Replacing the list can free the old workbooks, so a pointer from GetWorkbook must not be
    // kept across this call.
    List() = std::move(workbooks);
}

const std::vector<std::shared_ptr<const GssObject>>& GssDataHelper::Workbooks() {
    return List();
}

const GssObject* GssDataHelper::GetWorkbook(std::string_view assetName) {
    // Null entries are skipped, and with duplicate asset names the earlier workbook wins.
    for (const auto& w : List())
        if (w && w->AssetName() == assetName) return w.get();
    return nullptr;
}

const GssTable* GssDataHelper::GetTable(std::string_view sheet, std::string_view assetName) {
    const std::string key(sheet);
    if (!assetName.empty()) {
        const GssObject* w = GetWorkbook(assetName);
        return w ? w->GetTable(key) : nullptr;
    }
    for (const auto& w : List())
        if (w)
            if (const GssTable* t = w->GetTable(key)) return t;
    return nullptr;
}

const GssTable* GssDataHelper::GetTableWithTag(std::string_view sheet, std::string_view tag) {
    const std::string key(sheet);
    // Several workbooks may carry the same tag. One that lacks the sheet does not end the search,
    // unlike a lookup by asset name.
    for (const auto& w : List())
        if (w && w->TAG == tag)
            if (const GssTable* t = w->GetTable(key)) return t;
    return nullptr;
}

std::optional<std::vector<std::string>> GssDataHelper::GetSheetList(std::string_view assetName) {
    const GssObject* w = GetWorkbook(assetName);
    if (!w) return std::nullopt;
    return w->GetSheetList();
}

std::optional<std::vector<std::string>> GssDataHelper::GetTableList(std::string_view assetName) {
    const GssObject* w = GetWorkbook(assetName);
    if (!w) return std::nullopt;
    return w->GetTableList();
}

// --- download --------------------------------------------------------------------------------------------

void GssDataHelper::SetEndpoint(std::optional<std::string> url) {
    EndpointOverride() = std::move(url);
}

std::string GssDataHelper::Endpoint() {
    if (EndpointOverride()) return *EndpointOverride();
    return AppConfig::Data().gasInfo.GAS_URL;
}

std::optional<std::vector<int>> GssDataHelper::SelectedColumns(std::string_view option) {
    // "columns=" wins when both options are present. A list without a valid number gives an empty
    // selection, which keeps only the sheet name; that is not the same as none, which keeps all
    // cells.
    if (auto v = OptionValue(option, "columns=")) return Numbers(*v, ',');
    if (auto v = OptionValue(option, "range=")) {
        const auto ends = Numbers(*v, '-');
        // "range=2-4" gives {2, 3, 4}. Anything but two numbers selects nothing, and so does a
        // reversed range such as "4-2", whose loop never runs.
        if (ends.size() != 2) return std::vector<int>{};
        std::vector<int> out;
        for (int c = ends[0]; c <= ends[1]; ++c) out.push_back(c);
        return out;
    }
    return std::nullopt;
}

std::vector<std::string> GssDataHelper::TrimData(const std::vector<std::string>& row) {
    // An empty row has no last cell, and end() - 1 would be undefined on it.
    if (row.empty()) return row;
    return std::vector<std::string>(row.begin(), row.end() - 1);
}

std::vector<std::string> GssDataHelper::TrimData(const std::vector<std::string>& row,
                                                 const std::vector<int>& targetColumns) {
    std::vector<std::string> out;
    // Walks the row rather than the selection, so cells keep the sheet's order: {3, 1} yields
    // cells 0, 1 and 3. Repeated numbers add nothing, and numbers past the end are ignored.
    for (int i = 0; i < static_cast<int>(row.size()); ++i)
        if (i == 0 || std::find(targetColumns.begin(), targetColumns.end(), i) != targetColumns.end())
            out.push_back(row[i]);
    return out;
}

std::string GssDataHelper::TrimDownload(std::string_view answer, std::string_view option) {
    std::string text(answer);
    GssText::ReplaceAll(text, "[[[", "");
    GssText::ReplaceAll(text, "]]]", "");
    const auto selection = SelectedColumns(option);
    std::string out;
    out.reserve(text.size());
    bool first = true;
    for (std::string_view line : GssText::SplitLines(text)) {
        // The last cell goes before the selection is applied, so no column number can bring it
        // back. A line with cells S, a, b, end becomes S, a, b, and "columns=2" then leaves S, b.
        auto row = TrimData(GssText::SplitTabs(line));
        if (selection) row = TrimData(row, *selection);
        // A flag rather than a test for empty output, because a first line that trims to nothing
        // still needs its line break.
        if (!first) out += '\n';
        first = false;
        out += GssText::JoinTabs(row);
    }
    return out;
}

engine::HttpRequest GssDataHelper::DownloadRequest(std::string_view spreadSheetID, std::string_view sheet) {
    engine::HttpRequest r;
    r.method = "GET";
    // Encoded so sheet names with "&", "#" or spaces reach the endpoint whole.
    r.url = Endpoint() + "?ssID=" + engine::UrlEncode(spreadSheetID) + "&sheet=" + engine::UrlEncode(sheet) +
            "&option=";
    return r;
}

// Strings are taken by value because the coroutine goes on after the caller's arguments are gone.
engine::Task GssDataHelper::GetText(std::string spreadSheetID, std::string sheet,
                                    std::function<void(std::string)> callback, std::string option) {
    auto op = engine::HttpSend(DownloadRequest(spreadSheetID, sheet));
    co_await Finished(op);
    std::string text = TrimDownload(op->Response().body, option);
    // The trimmed text is a copy of its own, so the response can be released before the callback
    // works on it.
    op.reset();
    if (callback) callback(std::move(text));
}

// --- post ------------------------------------------------------------------------------------------------

std::string GssDataHelper::TableData::ToJson() const {
    // The ordered variant keeps the order of insertion; plain nlohmann::json would sort the
    // members by name.
    nlohmann::ordered_json j;
    j["ssID"] = ssID;
    j["sheet"] = sheet;
    j["data"] = data;
    j["title"] = title;
    j["cell"] = cell;
    j["option"] = option;
    // Invalid UTF-8 is replaced rather than failing the whole post.
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

engine::HttpRequest GssDataHelper::PostRequest(const TableData& body) {
    engine::HttpRequest r;
    r.method = "POST";
    r.url = Endpoint();
    r.headers.emplace_back("Content-Type", "application/json");
    r.body = body.ToJson();
    return r;
}

// The callback runs once the operation is done, whatever its outcome: the response is not looked
// at and no status is passed on.
engine::Task GssDataHelper::PostDataCoroutine(std::string spreadSheetID, std::string sheet, std::string data,
                                              std::string title, std::string cell, std::string option,
                                              std::function<void()> callback) {
    auto op =
        engine::HttpSend(PostRequest(TableData{std::move(spreadSheetID), std::move(sheet), std::move(data),
                                               std::move(title), std::move(cell), std::move(option)}));
    co_await Finished(op);
    if (callback) callback();
    op.reset();
}

GssDataHelper* GssDataHelper::Caller() {
    Host& h = TheHost();
    // The order matters: the weak handle is asked first, and short-circuiting keeps a dead
    // component from being dereferenced.
    return h.alive.Alive() && h.component && !h.component->IsDestroyed() ? h.component : nullptr;
}

void GssDataHelper::PostData(std::string spreadSheetID, std::string sheet, std::string data,
                             std::string title, std::string cell, std::string option) {
    GssDataHelper* host = Caller();
    if (!host) {
        auto object = engine::GameObject::CreateDetached("GssDataHelperObject");
        // Fetched before the object is moved into the scene, since `object` is empty afterwards.
        host = object->AddComponent<GssDataHelper>();
        engine::SceneManager::Persistent().AddRoot(std::move(object));
        // Recorded for the next post to reuse. Once this host is destroyed, Caller answers null
        // and a new one is made here.
        TheHost() = Host{host, host->weak()};
    }
    host->StartTask(PostDataCoroutine(std::move(spreadSheetID), std::move(sheet), std::move(data),
                                      std::move(title), std::move(cell), std::move(option)));
}
