#pragma once
// The game's analytics entry point. Callers hand over an event and go on: sending never blocks and
// never fails (a sink that throws is logged and ignored). Until a real sink is installed, events go
// nowhere.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct AnalyticsEvent {
    std::string name;
    std::optional<std::string> param;  // the one parameter's name, if any
    std::optional<std::string> value;  // and its value
    bool operator==(const AnalyticsEvent&) const = default;
};

class AnalyticsSink {
  public:
    virtual ~AnalyticsSink() = default;
    // Runs on the main thread; must hand any slow work off and return.
    virtual void Send(const AnalyticsEvent& event) = 0;
};

class Analytics {
  public:
    static void SendEvent(std::string_view name, std::optional<std::string_view> param = std::nullopt,
                          std::optional<std::string_view> value = std::nullopt);
    // Installs the sink (null: events go nowhere); returns the previous one.
    static std::unique_ptr<AnalyticsSink> SetSink(std::unique_ptr<AnalyticsSink> sink);
    static AnalyticsSink* Sink();

    // Spreadsheet rows (row cells, spreadsheet id; empty id = the configured analytics sheet) go to the
    // row sender; without one they go nowhere.
    using RowSender = std::function<void(const std::vector<std::string>&, const std::string&)>;
    static void SetRowSender(RowSender sender);
    static void SendRow(const std::vector<std::string>& row, const std::string& sheetId = {});
};
