#pragma once
// The analytics rows: a per-device record made once, and one row per event with a snapshot of the
// device and the whole save, posted to the analytics spreadsheet through the spreadsheet endpoint.
// Events with a parameter also go to the analytics service (the cloud server's event log).
#include <string>
#include <string_view>
#include <vector>

class AnalyticsManager {
  public:
    static constexpr std::string_view DeviceInfoKey = "DeviceInfo";

    // Five tab-separated fields: user id, OS, device, resolution (height "x" width), install version.
    static std::string GetDeviceInfo();
    static std::string GetUserID();
    // Appends one row; an empty ssid is the configured analytics spreadsheet. Nothing is sent while an
    // object "AutoTestRunner" is in a loaded scene.
    static void SendEvent(const std::vector<std::string>& eventDataList, std::string ssid = {});
    // The row and the title row as they are posted.
    static std::string BuildRow(const std::vector<std::string>& eventDataList);
    static std::string TitleRow();
    static bool AutoTestRunning();

    // Routes the game's analytics entry point here and to CloudHelper's event log.
    static void Install();
};
