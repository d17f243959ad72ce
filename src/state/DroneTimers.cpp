/*
 * Puts the story's rules between the drone views and TimeManager's timers. Each call reads the
 * current chapter and flags again, so a chapter change alters the limits at once.
 */
#include "state/DroneTimers.h"

#include <algorithm>

#include "state/GameState.h"
#include "state/ItemData.h"
#include "state/Places.h"
#include "state/ShopData.h"
#include "state/TimeManager.h"
#include "story/ScenarioData.h"

int DroneTimers::SkipMax() {
    // The cleared flag outranks the chapter, so even chapter one then allows 3 charges instead of
    // 1.
    if (GameState::クリア済み()) return 3;
    switch (ScenarioData::chapter()) {
        case 章::一章: return 1;
        case 章::二章: return 2;
        default: return 3;
    }
}

// A stamp in the future holds no charge.
int DroneTimers::SkipCount() { return std::max(0, TimeManager::SkipDroneCount(SkipMax())); }

void DroneTimers::SkipReset() { TimeManager::ResetSkipDrone(SkipMax()); }

void DroneTimers::SkipOnConsumed() {
    // In these states a use costs no charge.
    if (ScenarioData::chapter() == 章::エンドC章 || GameState::クリア済み()) return;
    TimeManager::ConsumeSkipDrone(SkipMax());
}

bool DroneTimers::SkipIsReady() { return SkipCount() > 0; }

bool DroneTimers::FeverIsReady() {
    if (!GameState::その後()) return TimeManager::IsFeverDroneOver();
    // In the after-story no timer counts: the drone is ready while ゴミ山 offers the 送信機 and the bag
    // does not hold it.
    return ShopData::商品追加("送信機", 店舗::ゴミ山) && !ItemData::Has::Get("送信機");
}

void DroneTimers::FeverOnConsumed() {
    if (GameState::その後()) return;
    // In chapter one the fever drone comes once.
    TimeManager::ConsumeFeverDrone(ScenarioData::chapter() == 章::一章);
}

void DroneTimers::FeverReset() {
    if (!GameState::その後()) TimeManager::ResetFeverDrone();
}
