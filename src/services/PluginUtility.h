#pragma once
// The few calls that need the device's own system, on the desktop: the system version from the running
// kernel, the store page for reviews (the desktop has no in-app review), the share sheet and the quit
// dialog through the device services.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Task.h"

class PluginUtility {
  public:
    // The running system's version as a number (the kernel's major.minor on Linux).
    static float GetOSVersion();
    // A review prompt needs a system that offers one; the desktop always opens the store page instead.
    static bool CanRequestReviewUI();
    static void OpenReviewURL();
    static engine::Task RequestReviewUI();
    // Writes the picture (if any) under the pictures folder and hands text and link to the share path.
    static void Share(const std::string& text, const std::string& url,
                      const std::vector<std::uint8_t>& attachData);
    // title, question, the quit button; quits when confirmed.
    static bool ShowExitDialog(const std::vector<std::string>& messages);
};
