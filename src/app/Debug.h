#pragma once
// The game's own logger in place of the engine's. The shipped build writes nothing; a developer build
// prints only behind the one log switch of the engine (SLUMRIDE_LOG).
#include <sstream>
#include <string>
#include <string_view>

namespace engine {
class GameObject;
}

class Debug {
public:
    static void Log(std::string_view message, const engine::GameObject* context = nullptr);
    static void LogWarning(std::string_view message, const engine::GameObject* context = nullptr);
    static void LogError(std::string_view message, const engine::GameObject* context = nullptr);
    // "{0}", "{1}", ... replaced by the arguments in order of their index.
    template <typename... Args>
    static void LogErrorFormat(std::string_view format, const Args&... args) {
        LogError(Format(format, {ToText(args)...}));
    }
    static std::string Format(std::string_view format, std::initializer_list<std::string> args);

private:
    template <typename T>
    static std::string ToText(const T& v) {
        std::ostringstream s;
        s << v;
        return s.str();
    }
};
