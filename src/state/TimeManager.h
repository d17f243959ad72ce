#pragma once
// The persistent clocks and timers. Two running totals live in the save store: the game clock
// (TotalG: played game time at the game's speed) and the real clock (TotalR: wall-clock time, the time
// the program was closed or in the background included). Every other timer is an instant on one of
// them: a type whose name ends with "_G" runs on the game clock, every other type on the real clock.
// Spans are signed 64-bit counts of 100 ns ticks, stored as "c" texts under "T:" + type name.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/NotificationList.h"
#include "platform/Object.h"

// Also the default component of the application root that drives the clocks: it rebases when it is
// created, on every physics step and when the program returns from the background.
class TimeManager : public engine::ComponentT<TimeManager> {
public:
    enum class TYPE { TotalG = 0, TotalR = 1, EndFever_G = 2, LastMap = 3, SkipDrone = 4, FeverDrone = 5 };
    static constexpr int Min = 0;
    static constexpr int Max = 5;
    static constexpr std::string_view LastUpdateKey = "LastUpdate";

    static std::int64_t Get(TYPE type);
    // By name; the empty name means TotalR. An unknown name reads as zero.
    static std::int64_t Get(std::string_view typeName);
    static void Set(TYPE type, std::int64_t span);
    static void Set(std::string_view typeName, std::int64_t span);
    // The current value of the type's clock.
    static std::int64_t Now(TYPE type);
    // Stamp now, or set a deadline offset from now.
    static void Restart(TYPE type, std::int64_t offset = 0);
    static void Add(TYPE type, std::int64_t span);
    // Removes the entry from the save store (with its data-reset notice).
    static void Clear(TYPE type);
    // Time left until a deadline; negative after it.
    static std::int64_t GetGapTime(TYPE type);
    // The time since the stamp, in seconds or minutes; the stamp then moves to now.
    static float SetLastTime(TYPE type);
    static float SetLastMinutes(TYPE type);
    // False for a timer at the largest span (it never expires); otherwise Now > the timer.
    static bool IsOverTime(TYPE type);
    static bool IsInTime(TYPE type);

    static std::string GetKey(TYPE type);
    static std::optional<TYPE> GetType(std::string_view typeName);
    static std::string GetTitle(int index);

    // The instant of the last rebase in UTC ticks; the current instant when none is stored.
    static std::int64_t LastUpdate();
    static void SetLastUpdate(std::int64_t utcTicks);

    // Catches the real clock up with the wall clock (sends "ログイン" on the first rebase of a new UTC date).
    static void Rebase();
    // A game-clock step: Rebase(), then the step's game seconds (whole milliseconds) onto TotalG.
    static void Rebase(double gameSeconds);

    static engine::HandlerId AddListener(std::function<void()> action);
    static void RemoveListener(engine::HandlerId id);

    // What the component does on creation, every physics step and on return from the background;
    // callable without a frame loop (tools, benchmarks).
    static void OnCreate() { Rebase(); }
    static void OnFixedStep(double gameSeconds) { Rebase(gameSeconds); }
    static void OnReturnFromBackground() { Rebase(); }

    void Awake() override { OnCreate(); }
    void FixedUpdate() override;
    void OnApplicationPause(bool paused) override {
        if (!paused) OnReturnFromBackground();
    }
    std::string_view TypeName() const override { return "TimeManager"; }
    // Tells the application root how to add this default component (done once at program load).
    static void RegisterDefaultComponent();

    // --- drone timers (the town's drones and the chapter change use these) ---
    static constexpr std::int64_t DroneInterval = 30LL * 60 * 10'000'000;   // one skip-drone charge
    static constexpr std::int64_t FeverInterval = 60LL * 60 * 10'000'000;   // fever drone recharge
    // All skip-drone charges full: the stamp lies maxCharges intervals in the past.
    static void ResetSkipDrone(int maxCharges);
    // Whole intervals since the stamp, at most maxCharges; sets the timer first when it never was.
    static int SkipDroneCount(int maxCharges);
    // One charge spent; full charges are first reset so they do not pile up beyond the maximum.
    static void ConsumeSkipDrone(int maxCharges);
    // The fever drone is ready at once.
    static void ResetFeverDrone();
    // Used: ready again after an hour, or never (the largest span).
    static void ConsumeFeverDrone(bool never);
    static bool IsFeverDroneOver() { return IsOverTime(TYPE::FeverDrone); }

private:
    static inline engine::NotificationList<> _onDataChanged;
};

std::string_view ToName(TimeManager::TYPE type);
