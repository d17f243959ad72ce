#pragma once
// The game's diagnostic log. Silent in the shipped build; a developer build prints when the
// environment variable SLUMRIDE_LOG is set (one switch). Tests can capture lines.
#include <functional>
#include <string_view>

namespace engine {

enum class LogLevel { Info, Warning, Error };

void Log(LogLevel level, std::string_view message);
inline void LogInfo(std::string_view m) { Log(LogLevel::Info, m); }
inline void LogWarning(std::string_view m) { Log(LogLevel::Warning, m); }
inline void LogError(std::string_view m) { Log(LogLevel::Error, m); }

// A problem the player's build must show too (a bad asset file, a part of start-up that failed): always
// written to standard error as "slumride: <message>", in every build, and to the sink as an error.
void ReportError(std::string_view message);

// Every line also goes to the sink when one is set (tests, tools). Returns the previous sink.
using LogSink = std::function<void(LogLevel, std::string_view)>;
LogSink SetLogSink(LogSink sink);

}  // namespace engine
