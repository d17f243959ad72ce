#pragma once
// What the running system says about itself, for device records and support.
#include <string>

namespace engine {

// "Linux 6.1.0-18-amd64" and the like.
std::string OSDescription();
// The machine's product name when the firmware tells it, else "Desktop".
std::string DeviceModel();
// The kernel's major.minor release as a number (6.1), 0 when unknown.
float OSVersion();

}  // namespace engine
