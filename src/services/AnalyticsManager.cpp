/*
 * Turns game events into tab-separated rows and posts them, and passes events with a parameter on
 * to CloudHelper. Install connects both routes to Analytics: the row sender leads to SendEvent,
 * the sink to CloudEventSink. SendEvent joins the time, the stored device record, the current
 * version, the memory use and the caller's cells, logs the row, then posts it with its titles.
 * Both routes stay silent during an automated test run.
 */
#include "services/AnalyticsManager.h"

#include <cstdio>
#include <ctime>
#include <random>

#include "app/Analytics.h"
#include "app/AppConfig.h"
#include "app/BrinwickUtil.h"
#include "masterdata/GssDataHelper.h"
#include "platform/Clock.h"
#include "platform/Log.h"
#include "platform/Object.h"
#include "platform/Preferences.h"
#include "platform/Scene.h"
#include "platform/SystemInfo.h"
#include "platform/ui/Canvas.h"
#include "services/CloudHelper.h"

namespace {

// The order must match BuildRow: one time, five device fields, version and memory make eight, and
// the caller's cells fill the last four. A new column has to be added in both places.
constexpr const char* kTitles[] = {
    "タイムスタンプ", "ユーザーID",   "OS",         "端末",          "解像度",        "起動バージョン",
    "現バージョン",   "メモリ使用量", "イベント名", "イベント情報1", "イベント情報2", "セーブデータ"};

std::string NewGuid() {
    std::random_device rd;
    unsigned char b[16];
    for (auto& x : b) x = static_cast<unsigned char>(rd());
    b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);  // version 4
    // Sets the top two bits to 10, the standard variant: 0xFF becomes 0xBF.
    b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);
    char out[37];
    std::snprintf(out, sizeof out, "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X",
                  b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13],
                  b[14], b[15]);
    return out;
}

// The local offset is added before gmtime_r splits the seconds, so the engine's clock decides the
// zone and the C library's zone setting plays no part.
std::string LocalTimestamp() {
    const auto utc = engine::Clock().UtcNowMicros();
    const std::time_t local =
        static_cast<std::time_t>(utc / 1000000 + engine::Clock().LocalOffsetSeconds(utc));
    std::tm t{};
    gmtime_r(&local, &t);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y/%m/%d %H:%M:%S", &t);
    return buf;
}

class CloudEventSink final : public AnalyticsSink {
  public:
    void Send(const AnalyticsEvent& e) override {
        if (e.param && e.value && !AnalyticsManager::AutoTestRunning())
            CloudHelper::SendEvent(e.name, *e.param, *e.value);
    }
};

}  // namespace

// Built once and then read back from the preferences, so the random id stays the same between
// runs. Later changes of system or screen don't reach the stored record.
std::string AnalyticsManager::GetDeviceInfo() {
    auto& prefs = engine::Prefs();
    std::string info = prefs.GetString(DeviceInfoKey);
    if (!info.empty()) return info;
    std::string install = prefs.GetString("InstallVersion");
    // CloudHelper::Init writes the same key; whichever runs first fixes the install version, and
    // the other keeps it.
    if (install.empty()) {
        install = AppConfig::Data().releaseInfo.APP_VERSION;
        prefs.SetString("InstallVersion", install);
    }
    const int w = static_cast<int>(engine::ui::Screen::width),
              h = static_cast<int>(engine::ui::Screen::height);
    info = NewGuid() + "\t" + engine::OSDescription() + "\t" + engine::DeviceModel() + "\t" +
           std::to_string(h) + "x" + std::to_string(w) + "\t" + install;
    prefs.SetString(DeviceInfoKey, info);
    prefs.Save();
    return info;
}

std::string AnalyticsManager::GetUserID() {
    // The id is everything before the first tab. Each mark is erased wherever it occurs, so
    // "AB/debug" gives "AB".
    std::string id = GetDeviceInfo().substr(0, GetDeviceInfo().find('\t'));
    for (std::string_view mark : {"/editor", "/debug"})
        for (auto at = id.find(mark); at != std::string::npos; at = id.find(mark)) id.erase(at, mark.size());
    return id;
}

std::string AnalyticsManager::BuildRow(const std::vector<std::string>& eventDataList) {
    std::string row = "\t" + LocalTimestamp() + "\t" + GetDeviceInfo() + "\t" +
                      AppConfig::Data().releaseInfo.APP_VERSION + "\t" + Brinwick::Util::UsedMemory();
    for (auto& cell : eventDataList) row += "\t" + cell;
    return row + "\t";
}

std::string AnalyticsManager::TitleRow() {
    std::string row;
    for (const char* t : kTitles) row += std::string("\t") + t;
    return row + "\t";
}

// Looks through the loaded scenes and then the persistent one, at the roots and at depth, and
// stops at the first match.
bool AnalyticsManager::AutoTestRunning() {
    for (int i = 0; i < engine::SceneManager::sceneCount(); ++i)
        for (auto* root : engine::SceneManager::GetSceneAt(i)->GetRootGameObjects())
            if (root->name() == "AutoTestRunner" || root->FindDeep("AutoTestRunner")) return true;
    for (auto* root : engine::SceneManager::Persistent().GetRootGameObjects())
        if (root->name() == "AutoTestRunner" || root->FindDeep("AutoTestRunner")) return true;
    return false;
}

void AnalyticsManager::SendEvent(const std::vector<std::string>& eventDataList, std::string ssid) {
    if (AutoTestRunning()) return;
    // The row is logged even when no spreadsheet is set, because the check for a destination comes
    // after the log.
    if (ssid.empty()) ssid = AppConfig::Data().gasInfo.SSID_ANALYTICS;
    const std::string row = BuildRow(eventDataList);
    engine::LogInfo("AnalyticsManager\t" + row);
    if (ssid.empty() || GssDataHelper::Endpoint().empty()) return;  // nowhere to post: the log keeps it
    GssDataHelper::PostData(ssid, AppConfig::Data().releaseInfo.ANALYTICS_VERSION, row, TitleRow(), "", "");
}

void AnalyticsManager::Install() {
    Analytics::SetRowSender(
        [](const std::vector<std::string>& row, const std::string& ssid) { SendEvent(row, ssid); });
    Analytics::SetSink(std::make_unique<CloudEventSink>());
}
