#pragma once
// The facade through which the game pauses, resumes and reads the speeds; nothing else touches the
// engine's time scale.
#include "app/SpeedManager.h"
#include "platform/Engine.h"
#include "platform/Task.h"

namespace Brinwick {

// Derives from the engine's clock so game code reads time here, and hides the time scale setter so
// nothing sets the scale around SpeedManager.
class Time : public engine::Time {
public:
    static void SetTimeScale(double) = delete;

    static void Pause(bool global) { SpeedManager::Pause(global); }
    static void Play(bool global) { SpeedManager::Play(global); }
    static bool IsPlaying(bool global) { return SpeedManager::IsPlaying(global); }
    static engine::Task Wait(double waitTime) { return SpeedManager::Wait(waitTime); }
    static engine::Task WaitRealtime(double waitTime) { return SpeedManager::WaitRealtime(waitTime); }
    // The effective speeds (0 while paused), not the stored factors.
    static float gameSpeed() { return SpeedManager::GetSpeed(SpeedManager::Type::Game); }
    static void SetgameSpeed(float v) { SpeedManager::SetSpeed(SpeedManager::Type::Game, v); }
    static float globalSpeed() { return SpeedManager::GetSpeed(SpeedManager::Type::Global); }
    static void SetglobalSpeed(float v) { SpeedManager::SetSpeed(SpeedManager::Type::Global, v); }
};

}  // namespace Brinwick
