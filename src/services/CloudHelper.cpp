/*
 * Keeps a copy of the save on a cloud server, moves saves between devices by a transfer code, and
 * sends queued analytics events. Awake calls Init, which chooses the server and installs the
 * store, and then signs in; each cloud task waits for its own sign-in through AuthInit. Save
 * writes the user's document and returns a code that stands for the user id, and Load follows that
 * code back to the document. SendEvent only queues; Update and OnDestroy flush. The queue, address
 * and flags live in one static State, so they outlast any single component.
 */
#include "services/CloudHelper.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <ctime>
#include <fstream>

#include "app/Analytics.h"
#include "app/AppConfig.h"
#include "app/BrinwickAttributes.h"
#include "app/BrinwickDataIF.h"
#include "masterdata/BrinwickLang.h"
#include "masterdata/GssDataHelper.h"
#include "platform/Clock.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Preferences.h"
#include "platform/SystemInfo.h"
#include "platform/cloud/CloudStore.h"
#include "platform/cloud/HttpCloudStore.h"
#include "platform/ui/Canvas.h"
#include "services/AnalyticsManager.h"

namespace {

constexpr const char* kInstallVersion = "InstallVersion";
constexpr const char* kSaveKey = "Remote:SaveKey";
constexpr const char* kUserId = "Remote:UserID";
constexpr const char* kToken = "Remote:Token";

struct State {
    // The outer optional tells whether SetServer was called, the inner one what it asked for.
    // Empty outside means the configuration decides; set outside but empty inside means no server
    // on purpose.
    std::optional<std::optional<std::string>> server;  // set by SetServer
    bool savedDeviceInfo = false;
    std::string url;
    std::deque<engine::CloudEvent> events;
    std::shared_ptr<engine::CloudOperation<bool>> sending;
    engine::NotificationList<> onInitialized;
};
// Built on first use, so calls made during static initialization find it ready.
State& S() {
    static State s;
    return s;
}

// A non-empty environment variable wins over the file. Parsing is told not to throw, so a missing
// or broken file yields a value that is no object and counts as no server.
std::optional<std::string> ConfiguredServer() {
    if (const char* env = std::getenv("SLUMRIDE_CLOUD_URL"); env && *env) return std::string(env);
    std::ifstream in(AppConfig::AssetFolder() + "/config/CloudConfig.json");
    auto j = nlohmann::json::parse(in, nullptr, false);
    if (!j.is_object() || !j.contains("serverUrl") || !j["serverUrl"].is_string()) return std::nullopt;
    std::string url = j["serverUrl"].get<std::string>();
    if (url.empty()) return std::nullopt;
    return url;
}
double ConfiguredTimeout() {
    std::ifstream in(AppConfig::AssetFolder() + "/config/CloudConfig.json");
    auto j = nlohmann::json::parse(in, nullptr, false);
    double t = j.is_object() && j.contains("timeoutSeconds") && j["timeoutSeconds"].is_number()
                   ? j["timeoutSeconds"].get<double>()
                   : 4;
    // Only values above 0 and up to 30 are taken: 10 stays 10, while 0, -1 and 45 all fall back to
    // 4.
    return t > 0 && t <= 30 ? t : 4;
}

// Makes a wait condition that holds its own copy of the operation handle, so it doesn't lean on
// the caller's local variable.
template <typename T>
auto Ready(const engine::CloudOp<T>& op) {
    return [op] { return op->IsDone(); };
}

}  // namespace

void CloudHelper::RegisterDefaultComponent() {
    Brinwick::Attributes::SetComponentFactory("CloudHelper", [](engine::GameObject& g) -> engine::Component* {
        return g.AddComponent<CloudHelper>();
    });
}

namespace {
// The value is never read; initializing it is what registers the factory, with no call needed at
// start-up.
[[maybe_unused]] const bool kRegistered = (CloudHelper::RegisterDefaultComponent(), true);
}  // namespace

void CloudHelper::Awake() {
    // A sink already in place, such as a recorder, is kept, and then the row sender isn't
    // installed here either.
    if (!Analytics::Sink()) AnalyticsManager::Install();
    if (!Init()) return;
    // The server is also the spreadsheet endpoint unless the configuration names another.
    if (AppConfig::Data().gasInfo.GAS_URL.empty() && GssDataHelper::Endpoint().empty())
        GssDataHelper::SetEndpoint(ServerUrl() + "/gss");
    // Signing in runs behind the first frames; operations wait for it when they need it.
    engine::StartTask(this, AuthInit([](std::optional<std::string>) {}));
}

// Unscaled time keeps the flushes coming while game time stands still. The timer restarts even
// when FlushEvents declines to send; with a full batch waiting, the next frame simply tries again.
void CloudHelper::Update() {
    _sinceFlush += engine::Time::unscaledDeltaTime();
    if (_sinceFlush >= kFlushSeconds || S().events.size() >= kBatch) {
        _sinceFlush = 0;
        FlushEvents();
    }
}

void CloudHelper::OnDestroy() {
    FlushEvents();
}

engine::NotificationList<>& CloudHelper::OnInitialized() {
    return S().onInitialized;
}

void CloudHelper::SetServer(std::optional<std::string> url) {
    S().server = std::move(url);
}

// Chooses the server, installs the store for it and tells the listeners. Returns false when there
// is no server, and Awake then skips the endpoint and the sign-in.
bool CloudHelper::Init() {
    auto& prefs = engine::Prefs();
    if (prefs.GetString(kInstallVersion).empty())
        prefs.SetString(kInstallVersion, AppConfig::Data().releaseInfo.APP_VERSION);
    // The store may be a different one from now on, so the next Save writes the device record
    // again.
    S().savedDeviceInfo = false;
    // With no server configured the store stays as it is: every operation fails at once (or a store that
    // a test or tool set answers).
    const auto url = S().server ? *S().server : ConfiguredServer();
    S().url = url.value_or("");
    if (url) {
        // The store reaches the user id and token only through these two callbacks, and saving
        // flushes the preferences at once so the sign-in survives a sudden exit.
        engine::CloudCredentialStore creds{
            .load =
                [] {
                    return engine::CloudCredentials{engine::Prefs().GetString(kUserId),
                                                    engine::Prefs().GetString(kToken)};
                },
            .save =
                [](const engine::CloudCredentials& c) {
                    engine::Prefs().SetString(kUserId, c.uid);
                    engine::Prefs().SetString(kToken, c.token);
                    engine::Prefs().Save();
                },
        };
        engine::SetCloud(engine::MakeHttpCloudStore(*url, std::move(creds), ConfiguredTimeout()));
    }
    // Raised with or without a server, and before Awake has set the endpoint or begun signing in;
    // listeners can't count on a user id yet.
    S().onInitialized.Raise();
    return url.has_value();
}

std::string CloudHelper::ServerUrl() {
    // Slashes at the end are cut so that adding "/gss" leaves just one between the parts.
    std::string u = S().url;
    while (!u.empty() && u.back() == '/') u.pop_back();
    return u;
}

// Release builds and the others keep their user documents apart; Save and Load both go through
// this name.
std::string CloudHelper::collectionName() {
    return AppConfig::IsRelease() ? "Release" : "Debug";
}
std::string CloudHelper::installVersion() {
    return engine::Prefs().GetString(kInstallVersion);
}
std::string CloudHelper::saveKey() {
    return engine::Prefs().GetString(kSaveKey);
}

engine::CloudDocument CloudHelper::DeviceInfo() {
    const int w = static_cast<int>(engine::ui::Screen::width),
              h = static_cast<int>(engine::ui::Screen::height);
    return {
        {"DeviceModel", engine::DeviceModel()},
        {"ScreenSize", std::to_string(w) + "x" + std::to_string(h)},
        {"ScreenSafeArea",
         "(x:0.00, y:0.00, width:" + std::to_string(w) + ".00, height:" + std::to_string(h) + ".00)"},
        {"VersionInstall", installVersion()},
        {"VersionCurrent", AppConfig::Data().releaseInfo.APP_VERSION},
        {"OS", engine::OSDescription()},
    };
}

// Shifts the time to local and writes it in the style of the current language. For 13:05:09 on 2
// March 2024, en-US gives "3/2/2024 1:05:09 PM", and the default gives "2024/03/02 13:05:09".
std::string CloudHelper::SavedTimeText(engine::CloudTime time) {
    const std::int64_t utc = time.utcMicros / 1000000;
    const std::time_t local =
        static_cast<std::time_t>(utc + engine::Clock().LocalOffsetSeconds(time.utcMicros));
    std::tm t{};
    gmtime_r(&local, &t);
    char buf[64];
    const std::string culture = Brinwick::Lang::CultureInfo();
    if (culture == "en-US") {
        // On a 12-hour clock 0 and 12 both read 12, and 13 reads 1; AM or PM comes from the
        // 24-hour value.
        const int h12 = t.tm_hour % 12 == 0 ? 12 : t.tm_hour % 12;
        std::snprintf(buf, sizeof buf, "%d/%d/%04d %d:%02d:%02d %s", t.tm_mon + 1, t.tm_mday,
                      t.tm_year + 1900, h12, t.tm_min, t.tm_sec, t.tm_hour < 12 ? "AM" : "PM");
    } else if (culture == "ko-KR") {
        const int h12 = t.tm_hour % 12 == 0 ? 12 : t.tm_hour % 12;
        std::snprintf(buf, sizeof buf, "%04d. %d. %d. %s %d:%02d:%02d", t.tm_year + 1900, t.tm_mon + 1,
                      t.tm_mday, t.tm_hour < 12 ? "오전" : "오후", h12, t.tm_min, t.tm_sec);
    } else {
        std::snprintf(buf, sizeof buf, "%04d/%02d/%02d %d:%02d:%02d", t.tm_year + 1900, t.tm_mon + 1,
                      t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
    }
    return buf;
}

// Hands over the user id, at once when already signed in, otherwise after an anonymous sign-in. A
// failure arrives as an empty optional, so callers must test it. The callback is called unchecked
// and must not be empty.
engine::Task CloudHelper::AuthInit(std::function<void(std::optional<std::string>)> done) {
    auto& cloud = engine::Cloud();
    if (!cloud.UserId().empty()) {
        done(cloud.UserId());
        co_return;
    }
    auto op = cloud.SignInAnonymously();
    auto ready = Ready(op);
    co_await engine::WaitUntil{std::move(ready)};
    if (!op->Ok()) engine::LogWarning("CloudHelper: sign-in failed: " + op->Error());
    done(op->Ok() ? std::optional<std::string>(op->Result()) : std::nullopt);
}

engine::Task CloudHelper::RemoteSync(engine::CloudDocument saveData, std::function<void(bool)> done,
                                     std::vector<std::string> replaced) {
    std::optional<std::string> uid;
    // The reference stays good because uid lives in this coroutine's frame, which is suspended
    // until AuthInit has finished.
    auto signedIn = [&uid](std::optional<std::string> u) { uid = std::move(u); };
    co_await AuthInit(signedIn);
    bool ok = false;
    if (uid) {
        // The document is named after the user id, so each user writes to one place.
        auto op = engine::Cloud().MergeSet(collectionName(), *uid, std::move(saveData), std::move(replaced));
        auto ready = Ready(op);
        co_await engine::WaitUntil{std::move(ready)};
        ok = op->Ok();
        if (!ok) engine::LogWarning("CloudHelper: write failed: " + op->Error());
    }
    if (done) done(ok);
}

engine::Task CloudHelper::SaveDeviceInfo(std::function<void(bool)> done) {
    bool ok = false;
    auto wrote = [&ok](bool r) { ok = r; };
    engine::CloudDocument fields;
    fields.emplace("DeviceInfo", DeviceInfo());
    fields.emplace("UpdateTime", engine::CloudServerTime{});
    co_await RemoteSync(std::move(fields), wrote);
    // Set only after a write that worked; after a failure the next Save tries the device record
    // again.
    if (ok) S().savedDeviceInfo = true;
    if (done) done(ok);
}

// Uploads the save and reports the transfer code with the time of saving. Each early exit reports
// an empty SaveResult, so the caller gets an answer on every path. A failed device record doesn't
// stop the save itself.
engine::Task CloudHelper::Save(std::function<void(SaveResult)> done) {
    auto fail = [&done] { done({}); };
    if (!S().savedDeviceInfo) co_await SaveDeviceInfo();
    auto* data = Brinwick::DataIF::SaveData();
    if (!data) {
        fail();
        co_return;
    }
    engine::CloudValue::Map saveMap;
    // The dictionary holds integers, doubles or strings; whatever is neither of the first two is
    // read as a string.
    for (auto& [key, value] : data->ToDictionary()) {
        if (auto* i = std::get_if<std::int64_t>(&value))
            saveMap.insert_or_assign(key, *i);
        else if (auto* d = std::get_if<double>(&value))
            saveMap.insert_or_assign(key, *d);
        else
            saveMap.insert_or_assign(key, std::get<std::string>(value));
    }
    std::optional<std::string> uid;
    auto signedIn = [&uid](std::optional<std::string> u) { uid = std::move(u); };
    co_await AuthInit(signedIn);
    if (!uid) {
        fail();
        co_return;
    }
    // One write replaces the whole save map: keys removed locally are gone, and a failure leaves the old one.
    engine::CloudDocument fields;
    fields.emplace("SaveData", std::move(saveMap));
    fields.emplace("UpdateTime", engine::CloudServerTime{});
    auto merge = engine::Cloud().MergeSet(collectionName(), *uid, std::move(fields), {"SaveData"});
    auto merged = Ready(merge);
    co_await engine::WaitUntil{std::move(merged)};
    // The write returns the stored document, where the server has put its own time in place of the
    // marker. That time, not the device's clock, is what the player sees, so a reply without it
    // counts as a failure.
    const engine::CloudValue after = merge->Ok() ? engine::CloudValue(merge->Result()) : engine::CloudValue();
    const engine::CloudValue* stamp = after.Find("UpdateTime");
    if (!merge->Ok() || !stamp || !stamp->AsTime()) {
        engine::LogWarning("CloudHelper: upload failed: " + merge->Error());
        fail();
        co_return;
    }
    const std::string savedTime = SavedTimeText(*stamp->AsTime());
    std::string code = saveKey();
    // The code is made once and kept. It points to the user, not to one upload, so later saves can
    // be loaded with the same code.
    if (code.empty()) {
        engine::CloudDocument codeDoc;
        codeDoc.emplace("UserID", *uid);
        auto add = engine::Cloud().Add("SaveKeyList", std::move(codeDoc));
        auto added = Ready(add);
        co_await engine::WaitUntil{std::move(added)};
        if (!add->Ok()) {
            engine::LogWarning("CloudHelper: no transfer code: " + add->Error());
            // The save is already on the server here, but without a code it can't be fetched
            // elsewhere, so this reports failure. Nothing was stored locally, and the next Save
            // asks for a code again.
            fail();
            co_return;
        }
        code = add->Result();
        engine::Prefs().SetString(kSaveKey, code);
        engine::Prefs().Save();
    }
    done({code, savedTime});
}

// Takes two reads: the code gives the id of the user who saved, and that id gives the document
// with the save. The local save is untouched until both have succeeded.
engine::Task CloudHelper::Load(std::string loadKey, std::function<void(bool)> done) {
    std::optional<std::string> uid;
    auto signedIn = [&uid](std::optional<std::string> u) { uid = std::move(u); };
    co_await AuthInit(signedIn);
    if (!uid || loadKey.empty()) {
        done(false);
        co_return;
    }
    auto key = engine::Cloud().Get("SaveKeyList", loadKey);
    auto keyRead = Ready(key);
    co_await engine::WaitUntil{std::move(keyRead)};
    // Kept in a named value because owner points into it and is still needed for the next read.
    const engine::CloudValue codeDoc =
        key->Ok() && key->Result() ? engine::CloudValue(*key->Result()) : engine::CloudValue();
    const engine::CloudValue* owner = codeDoc.Find("UserID");
    if (!owner || !owner->AsString()) {
        done(false);
        co_return;
    }
    auto doc = engine::Cloud().Get(collectionName(), *owner->AsString());
    auto docRead = Ready(doc);
    co_await engine::WaitUntil{std::move(docRead)};
    const engine::CloudValue userDoc =
        doc->Ok() && doc->Result() ? engine::CloudValue(*doc->Result()) : engine::CloudValue();
    const engine::CloudValue* save = userDoc.Find("SaveData");
    auto* data = Brinwick::DataIF::SaveData();
    if (!save || !save->AsMap() || !data) {
        if (doc->Ok() && doc->Result()) engine::LogWarning("CloudHelper: the document holds no save");
        done(false);
        co_return;
    }
    Brinwick::SaveDictionary dict;
    // Rebuilds the dictionary Save started from, keeping integers and doubles apart; a value of
    // any other kind is left out.
    for (auto& [k, v] : *save->AsMap()) {
        if (auto* i = v.AsInt())
            dict.emplace_back(k, *i);
        else if (auto* d = v.AsDouble())
            dict.emplace_back(k, *d);
        else if (auto* s = v.AsString())
            dict.emplace_back(k, *s);
    }
    auto result = data->FromDictionary(dict);
    if (!result)
        engine::LogWarning("CloudHelper: import stopped at member " + std::to_string(result.line) + ": " +
                           result.error);
    engine::Prefs().Save();
    // True only when the whole import went through; a result that stopped at a member reports
    // false.
    done(static_cast<bool>(result));
}

// Queues the event without touching the network, so it can be called before sign-in or with no
// server. Numbers become text: 12 is stored as "12".
void CloudHelper::SendEvent(std::string_view type, std::string_view paramName,
                            std::variant<std::string, int> value) {
    auto& q = S().events;
    if (q.size() >= kMaxQueuedEvents) q.pop_front();  // the oldest go first when the server is away
    std::string text = std::holds_alternative<int>(value) ? std::to_string(std::get<int>(value))
                                                          : std::get<std::string>(value);
    q.push_back({std::string(type), std::string(paramName), std::move(text)});
}

std::size_t CloudHelper::QueuedEvents() {
    return S().events.size();
}

void CloudHelper::FlushEvents() {
    auto& s = S();
    // Sends nothing while a batch is under way or before sign-in; the events stay queued for a
    // later flush.
    if (s.events.empty() || (s.sending && !s.sending->IsDone()) || engine::Cloud().UserId().empty()) return;
    std::vector<engine::CloudEvent> batch;
    // Takes at most kBatch events, oldest first. With three more than that queued, the three wait
    // for the next flush.
    while (!s.events.empty() && batch.size() < kBatch) {
        batch.push_back(std::move(s.events.front()));
        s.events.pop_front();
    }
    s.sending = engine::Cloud().LogEvents(std::move(batch));  // a lost batch is not retried: analytics only
}
