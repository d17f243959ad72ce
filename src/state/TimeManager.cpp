/*
 * Keeps game time and wall-clock time as running totals in the save store and measures the other
 * timers against them. While the game is playing, a physics step first catches TotalR up with the
 * UTC time since the stored last update, then adds its own seconds to TotalG and tells the
 * listeners. A timer holds a value of its clock, so it needs no ticking: its age or remaining time
 * is worked out when asked. The drone helpers at the end build on the same stamps and deadlines.
 */
#include "state/TimeManager.h"

#include <array>

#include "app/Analytics.h"
#include "app/BrinwickAttributes.h"
#include "app/BrinwickTime.h"
#include "app/EnumNames.h"
#include "app/TimeExtensions.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Preferences.h"
#include "state/SaveData.h"

namespace {
// In the order of the TYPE values, 0 to 5. The names are also part of the save keys ("T:LastMap"),
// so renaming one cuts its timer off from the value already saved.
constexpr std::array<std::string_view, 6> kNames = {"TotalG",  "TotalR",    "EndFever_G",
                                                    "LastMap", "SkipDrone", "FeverDrone"};
using TE = TimeExtensions;
}  // namespace

// Runs during static initialisation through kRegistered below, so it only hands over a factory; no
// component is created yet.
void TimeManager::RegisterDefaultComponent() {
    Brinwick::Attributes::SetComponentFactory("TimeManager", [](engine::GameObject& g) -> engine::Component* {
        return g.AddComponent<TimeManager>();
    });
}

namespace {
// Wherever the timers are linked in, the root can add them.
[[maybe_unused]] const bool kRegistered = (TimeManager::RegisterDefaultComponent(), true);
}  // namespace

void TimeManager::FixedUpdate() {
    OnFixedStep(engine::Time::fixedDeltaTime());
}

std::string_view ToName(TimeManager::TYPE type) {
    return EnumNames::Name(kNames, type);
}

std::string TimeManager::GetKey(TYPE type) {
    return "T:" + std::string(ToName(type));
}

std::optional<TimeManager::TYPE> TimeManager::GetType(std::string_view typeName) {
    return EnumNames::FromName<TYPE>(kNames, typeName);
}

std::string TimeManager::GetTitle(int index) {
    auto t = EnumNames::FromValue<TYPE>(kNames, index);
    return t ? std::string(ToName(*t)) : std::string();
}

std::int64_t TimeManager::Get(TYPE type) {
    const std::string text = SaveData::Load<std::string>(GetKey(type));
    // An empty text is a timer without a value and reads as zero silently; only text that does not
    // parse is logged.
    if (text.empty()) return 0;
    if (auto span = TE::ParseSpan(text)) return *span;
    engine::LogError("TimeManager: " + GetKey(type) + " holds no time span: \"" + text + "\"; read as zero");
    return 0;
}

std::int64_t TimeManager::Get(std::string_view typeName) {
    if (typeName.empty()) return Get(TYPE::TotalR);
    if (auto t = GetType(typeName)) return Get(*t);
    engine::LogError("TimeManager: unknown timer " + std::string(typeName));
    return 0;
}

void TimeManager::Set(TYPE type, std::int64_t span) {
    SaveData::Save(GetKey(type), TE::ToConstantText(span));
}

void TimeManager::Set(std::string_view typeName, std::int64_t span) {
    if (typeName.empty()) return Set(TYPE::TotalR, span);
    if (auto t = GetType(typeName)) return Set(*t, span);
    engine::LogError("TimeManager: unknown timer " + std::string(typeName));
}

std::int64_t TimeManager::Now(TYPE type) {
    // Only the timers named "..._G" run on the game clock; TotalG itself is not one of them.
    return Get(ToName(type).ends_with("_G") ? TYPE::TotalG : TYPE::TotalR);
}

void TimeManager::Restart(TYPE type, std::int64_t offset) {
    Set(type, TE::Add(Now(type), offset));
}

void TimeManager::Add(TYPE type, std::int64_t span) {
    Set(type, TE::Add(Get(type), span));
}

void TimeManager::Clear(TYPE type) {
    SaveData::Remove(GetKey(type));
}

std::int64_t TimeManager::GetGapTime(TYPE type) {
    return TE::Subtract(Get(type), Now(type));
}

// The clock is read once and that same value becomes the new stamp, so successive calls add up
// without gaps or overlaps.
float TimeManager::SetLastTime(TYPE type) {
    const std::int64_t now = Now(type);
    const std::int64_t elapsed = TE::Subtract(now, Get(type));
    Set(type, now);
    return static_cast<float>(TE::TotalSeconds(elapsed));
}

float TimeManager::SetLastMinutes(TYPE type) {
    const std::int64_t now = Now(type);
    const std::int64_t elapsed = TE::Subtract(now, Get(type));
    Set(type, now);
    return static_cast<float>(TE::TotalMinutes(elapsed));
}

// A timer without an entry reads as zero, so it is over as soon as its clock is above zero. At the
// exact deadline both this and IsInTime are false.
bool TimeManager::IsOverTime(TYPE type) {
    const std::int64_t at = Get(type);
    if (at == TE::MaxSpan) return false;
    return Now(type) > at;
}

bool TimeManager::IsInTime(TYPE type) {
    return Now(type) < Get(type);
}

// A stored text has to pass both the parse and the date conversion; if either fails, the answer is
// the current instant, so the next Rebase adds practically no time.
std::int64_t TimeManager::LastUpdate() {
    auto text = engine::Prefs().FindString(LastUpdateKey);
    if (text) {
        if (auto data = TE::ParseBinaryText(*text))
            if (auto ticks = TE::FromBinary(*data)) return *ticks;
        engine::LogWarning("TimeManager: LastUpdate holds no date: \"" + *text + "\"; taken as now");
    }
    return TE::UtcNowTicks();
}

void TimeManager::SetLastUpdate(std::int64_t utcTicks) {
    engine::Prefs().SetString(LastUpdateKey, TE::BinaryText(TE::ToBinaryUtc(utcTicks)));
}

void TimeManager::Rebase() {
    const std::int64_t now = TE::UtcNowTicks();
    const std::int64_t last = LastUpdate();
    if (TE::UtcDay(now) > TE::UtcDay(last)) Analytics::SendEvent("ログイン");
    // Outside play the gap is not added, yet the last update still moves on below, so that stretch
    // never reaches TotalR later.
    if (Brinwick::Time::IsPlaying(true)) Add(TYPE::TotalR, TE::Subtract(now, last));
    SetLastUpdate(now);
}

// The real clock is rebased even when the game is not playing; the game clock and the listeners
// are skipped then. Listeners run last and so see both totals updated.
void TimeManager::Rebase(double gameSeconds) {
    Rebase();
    if (!Brinwick::Time::IsPlaying(true)) return;
    if (auto span = TE::FromSeconds(gameSeconds)) Add(TYPE::TotalG, *span);
    _onDataChanged.Raise();
}

engine::HandlerId TimeManager::AddListener(std::function<void()> action) {
    return _onDataChanged.Add(std::move(action));
}
void TimeManager::RemoveListener(engine::HandlerId id) {
    _onDataChanged.Remove(id);
}

void TimeManager::ResetSkipDrone(int maxCharges) {
    Restart(TYPE::SkipDrone, -DroneInterval * maxCharges);
}

int TimeManager::SkipDroneCount(int maxCharges) {
    if (SaveData::Load<std::string>(GetKey(TYPE::SkipDrone)).empty()) ResetSkipDrone(maxCharges);
    // The gap is stamp minus now, so its negation is the age of the stamp. With the stamp 75
    // minutes back, 75 / 30 gives 2 charges; the 15 minutes left over stay in the stamp and count
    // towards the next one.
    const std::int64_t periods = TE::Subtract(0, GetGapTime(TYPE::SkipDrone)) / DroneInterval;
    // Compared as 64-bit before the cast, so a very old stamp cannot overflow the int.
    return periods < maxCharges ? static_cast<int>(periods) : maxCharges;
}

// Spending moves the stamp one interval forward. With 3 charges at most and a stamp 5 hours old,
// the reset first brings it to 90 minutes ago and the step to 60, which leaves 2; without the
// reset it would be 270 minutes old and still count as 3.
void TimeManager::ConsumeSkipDrone(int maxCharges) {
    if (SkipDroneCount(maxCharges) >= maxCharges) ResetSkipDrone(maxCharges);
    Add(TYPE::SkipDrone, DroneInterval);
}

void TimeManager::ResetFeverDrone() {
    Clear(TYPE::FeverDrone);
}

void TimeManager::ConsumeFeverDrone(bool never) {
    if (never)
        Set(TYPE::FeverDrone, TE::MaxSpan);
    else
        Restart(TYPE::FeverDrone, FeverInterval);
}
