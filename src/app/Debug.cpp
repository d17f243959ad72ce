/*
 * Sends messages of three severities through one writer, which adds the hierarchy path of the
 * object concerned when there is one. Numbered placeholders are expanded separately, and the
 * finished text then goes in as an ordinary message without a context object.
 */
#include "app/Debug.h"

#include <vector>

#include "app/BrinwickUtil.h"
#include "platform/Log.h"

namespace {

void Write(engine::LogLevel level, std::string_view message, const engine::GameObject* context) {
    if (!context) {
        engine::Log(level, message);
        return;
    }
    engine::Log(level, std::string(message) + " (" + Brinwick::Util::GetHierarchyPath(context) + ")");
}

}  // namespace

void Debug::Log(std::string_view message, const engine::GameObject* context) {
    Write(engine::LogLevel::Info, message, context);
}
void Debug::LogWarning(std::string_view message, const engine::GameObject* context) {
    Write(engine::LogLevel::Warning, message, context);
}
void Debug::LogError(std::string_view message, const engine::GameObject* context) {
    Write(engine::LogLevel::Error, message, context);
}

// Works in one pass and never rescans inserted text, so an argument containing "{0}" appears
// literally. With arguments a and b, "{1}-{0}" gives "b-a", and "{2}" stays as written.
std::string Debug::Format(std::string_view format, std::initializer_list<std::string> args) {
    const std::vector<std::string> list(args);
    std::string out;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '{') {
            const std::size_t close = format.find('}', i);
            if (close != std::string_view::npos && close > i + 1) {
                const std::string_view digits = format.substr(i + 1, close - i - 1);
                bool number = true;
                std::size_t n = 0;
                for (char c : digits) {
                    if (c < '0' || c > '9') number = false;
                    else n = n * 10 + static_cast<std::size_t>(c - '0');
                }
                if (number && n < list.size()) {
                    out += list[n];
                    // The loop's own increment then steps past the closing brace.
                    i = close;
                    continue;
                }
            }
        }
        // Only one character is copied after a failed match, so "{a{0}" still gets its inner
        // placeholder replaced.
        out += format[i];
    }
    return out;
}
