#pragma once
// Owns the engine's time scale: a game switch and factor (menus and dialogs freeze play) and a global
// switch and factor above everything (a global pause also stops the real clock of the timers).
// After every change through the operations below the engine's time scale equals GetSpeed(Game).
#include <string_view>

namespace engine {
class Task;
}

class SpeedManager {
public:
    enum class Type { Game = 0, Global = 1 };

    // Both factors 1, both switches on, then apply.
    static void Init();
    // Switch the global (global = true) or the game switch off or on, then apply. Flags, not counts.
    static void Pause(bool global);
    static void Play(bool global);
    static bool IsPlaying(bool global);

    // Game: 0 when either switch is off, else gameSpeed x globalSpeed. Global: globalSpeed while the
    // global switch is on, else 0. Any other type: 1.
    static float GetSpeed(Type type);
    // Sets the factor of Game or Global (other types change nothing), then applies.
    static void SetSpeed(Type type, float speed);
    // Applies only.
    static void SetSpeed();

    // Waits waitTime seconds of game time (none passes while the game speed is 0).
    static engine::Task Wait(double waitTime);
    // Waits while the global speed is 0, then waitTime / that speed seconds of real time; the game
    // switch does not matter.
    static engine::Task WaitRealtime(double waitTime);

    // Plain fields: writing them does not apply the time scale.
    static float gameSpeed() { return _gameSpeed; }
    static void SetgameSpeed(float v) { _gameSpeed = v; }
    static float globalSpeed() { return _globalSpeed; }
    static void SetglobalSpeed(float v) { _globalSpeed = v; }
    static bool isPlayGame() { return _isPlayGame; }
    static void SetisPlayGame(bool v) { _isPlayGame = v; }
    static bool isPlayGlobal() { return _isPlayGlobal; }
    static void SetisPlayGlobal(bool v) { _isPlayGlobal = v; }

private:
    static void Apply();
    static inline float _gameSpeed = 1.0f;
    static inline float _globalSpeed = 1.0f;
    static inline bool _isPlayGame = true;
    static inline bool _isPlayGlobal = true;
};

std::string_view ToName(SpeedManager::Type type);
