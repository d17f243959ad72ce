/*
 * Passes requests for system features on to the engine and Brinwick::OS, keeping no state between
 * calls.
 */
#include "services/PluginUtility.h"

#include "app/BrinwickOS.h"
#include "platform/SystemInfo.h"

float PluginUtility::GetOSVersion() {
    return engine::OSVersion();
}

bool PluginUtility::CanRequestReviewUI() {
    return false;
}

void PluginUtility::OpenReviewURL() {
    Brinwick::OS::OpenReviewPage();
}

engine::Task PluginUtility::RequestReviewUI() {
    // CanRequestReviewUI() is false here, so a request opens the review page and the task ends
    // without waiting for the player.
    if (!CanRequestReviewUI()) OpenReviewURL();
    co_return;
}

void PluginUtility::Share(const std::string& text, const std::string& url,
                          const std::vector<std::uint8_t>& attachData) {
    Brinwick::OS::Share(text, url, attachData);
}

bool PluginUtility::ShowExitDialog(const std::vector<std::string>& messages) {
    return Brinwick::OS::ShowExitDialog(messages);
}
