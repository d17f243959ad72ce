/*
 * Combines two switches and two speed factors into the engine's time scale, recomputing it after
 * each operation that changes them. All state is static and shared, so a pause by one caller is
 * undone by any caller's play.
 */
#include "app/SpeedManager.h"

#include "platform/Engine.h"
#include "platform/Task.h"

void SpeedManager::Init() {
    _gameSpeed = 1.0f;
    _globalSpeed = 1.0f;
    _isPlayGame = true;
    _isPlayGlobal = true;
    Apply();
}

void SpeedManager::Pause(bool global) {
    (global ? _isPlayGlobal : _isPlayGame) = false;
    Apply();
}

void SpeedManager::Play(bool global) {
    (global ? _isPlayGlobal : _isPlayGame) = true;
    Apply();
}

bool SpeedManager::IsPlaying(bool global) { return global ? _isPlayGlobal : _isPlayGame; }

float SpeedManager::GetSpeed(Type type) {
    switch (type) {
        // Factors 2 and 0.5 give 1; either switch off gives 0 but keeps the factors for resuming.
        case Type::Game: return (_isPlayGame && _isPlayGlobal) ? _gameSpeed * _globalSpeed : 0.0f;
        case Type::Global: return _isPlayGlobal ? _globalSpeed : 0.0f;
    }
    return 1.0f;
}

void SpeedManager::SetSpeed(Type type, float speed) {
    if (type == Type::Game) _gameSpeed = speed;
    else if (type == Type::Global) _globalSpeed = speed;
    Apply();
}

void SpeedManager::SetSpeed() { Apply(); }

void SpeedManager::Apply() { engine::Time::SetTimeScale(GetSpeed(Type::Game)); }

engine::Task SpeedManager::Wait(double waitTime) { co_await engine::WaitSeconds{waitTime}; }

engine::Task SpeedManager::WaitRealtime(double waitTime) {
    while (GetSpeed(Type::Global) == 0.0f) co_await engine::NextFrame{};
    // The speed is read once, so later changes do not alter this wait: 3 seconds at speed 2 take
    // 1.5.
    co_await engine::WaitRealtime{waitTime / GetSpeed(Type::Global)};
}

std::string_view ToName(SpeedManager::Type type) {
    switch (type) {
        case SpeedManager::Type::Game: return "Game";
        case SpeedManager::Type::Global: return "Global";
    }
    return {};
}
