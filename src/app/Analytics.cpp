/*
 * Passes analytics events and spreadsheet rows to whichever sink and row sender are installed,
 * both held in process-wide slots. SendEvent copies its text views into an event and logs what a
 * sink throws, while SendRow calls the sender directly.
 */
#include "app/Analytics.h"

#include <exception>

#include "platform/Log.h"

namespace {
// Built on first use, so code running during static initialization can install a sink too.
std::unique_ptr<AnalyticsSink>& Slot() {
    static std::unique_ptr<AnalyticsSink> sink;
    return sink;
}
Analytics::RowSender& RowSlot() {
    static Analytics::RowSender sender;
    return sender;
}
}  // namespace

void Analytics::SendEvent(std::string_view name, std::optional<std::string_view> param,
                          std::optional<std::string_view> value) {
    AnalyticsSink* sink = Slot().get();
    if (!sink) return;
    // Building the event is inside the try as well, so a failed allocation is logged like a
    // failing sink.
    try {
        AnalyticsEvent e{std::string(name), param ? std::optional<std::string>(*param) : std::nullopt,
                         value ? std::optional<std::string>(*value) : std::nullopt};
        sink->Send(e);
    } catch (const std::exception& ex) {
        engine::LogWarning(std::string("Analytics: event ") + std::string(name) + " not sent: " + ex.what());
    } catch (...) {
        engine::LogWarning(std::string("Analytics: event ") + std::string(name) + " not sent");
    }
}

std::unique_ptr<AnalyticsSink> Analytics::SetSink(std::unique_ptr<AnalyticsSink> sink) {
    // Moved out first, so the old sink goes to the caller instead of being destroyed by the
    // assignment.
    auto old = std::move(Slot());
    Slot() = std::move(sink);
    return old;
}

AnalyticsSink* Analytics::Sink() {
    return Slot().get();
}

void Analytics::SetRowSender(RowSender sender) {
    RowSlot() = std::move(sender);
}

void Analytics::SendRow(const std::vector<std::string>& row, const std::string& sheetId) {
    if (const auto& send = RowSlot()) send(row, sheetId);
}
