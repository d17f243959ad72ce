/*
 * Hands each line to one process-wide sink, if set, before any printing to standard error.
 */
#include "platform/Log.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace engine {
namespace {
LogSink& Sink() {
    static LogSink sink;
    return sink;
}
bool PrintEnabled() {
#if defined(SLUMRIDE_DEV_LOG)
    // Read once, on the first call, so later changes to the environment have no effect.
    static const bool on = std::getenv("SLUMRIDE_LOG") != nullptr;
    return on;
#else
    return false;
#endif
}
}  // namespace

void Log(LogLevel level, std::string_view message) {
    if (auto& s = Sink()) s(level, message);
    if (!PrintEnabled()) return;
    const char* tag = level == LogLevel::Error ? "E" : level == LogLevel::Warning ? "W" : "I";
    // The precision bounds the print, since a string_view need not end in a null character.
    std::fprintf(stderr, "[%s] %.*s\n", tag, static_cast<int>(message.size()), message.data());
}

void ReportError(std::string_view message) {
    if (auto& s = Sink()) s(LogLevel::Error, message);
    std::fprintf(stderr, "slumride: %.*s\n", static_cast<int>(message.size()), message.data());
}

LogSink SetLogSink(LogSink sink) {
    LogSink old = std::move(Sink());
    Sink() = std::move(sink);
    return old;
}

}  // namespace engine
