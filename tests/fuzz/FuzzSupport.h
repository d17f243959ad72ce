#pragma once
// What every fuzz target shares: one headless engine with in-memory preferences for the whole run, and
// the engine's log kept quiet (bad input is logged on every iteration otherwise).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/HeadlessDriver.h"
#include "platform/Log.h"

inline engine::HeadlessDriver& FuzzEngine() {
    static engine::HeadlessDriver* driver = [] {
        engine::SetLogSink([](engine::LogLevel, std::string_view) {});
        return new engine::HeadlessDriver();  // lives for the process: the fuzzer never returns from main
    }();
    return *driver;
}

inline std::string_view FuzzText(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}
