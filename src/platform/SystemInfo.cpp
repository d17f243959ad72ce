#include "platform/SystemInfo.h"

#include <sys/utsname.h>

#include <cstdlib>
#include <fstream>

namespace engine {

std::string OSDescription() {
    utsname u{};
    if (uname(&u) != 0) return "unknown";
    return std::string(u.sysname) + " " + u.release;
}

std::string DeviceModel() {
    std::ifstream in("/sys/devices/virtual/dmi/id/product_name");
    std::string name;
    std::getline(in, name);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\r')) name.pop_back();
    return name.empty() ? "Desktop" : name;
}

float OSVersion() {
    utsname u{};
    if (uname(&u) != 0) return 0;
    return std::strtof(u.release, nullptr);
}

}  // namespace engine
