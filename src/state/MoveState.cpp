/*
 * Picks the shorter way round the loop, moves the stored position by the minutes that have passed
 * and turns the remaining distance into time. Direction and destination are held together between
 * calls and computed on first need, so a new destination during a ride takes effect only through
 * SetDirection(). Arrived() is not a plain query: it advances the ride.
 */
#include "state/MoveState.h"

#include <cmath>

#include "state/GameState.h"
#include "state/MapState.h"
#include "state/RecordSheets.h"
#include "app/TimeExtensions.h"
#include "state/TimeManager.h"

float MoveState::_speed = 0.0f;
std::optional<bool> MoveState::_toRight;
float MoveState::_destination = 0.0f;

float MoveState::Address(店舗 shop) { return static_cast<float>(RecordSheets::Number("距離", ToName(shop))); }
float MoveState::TotalDistance() { return Address(店舗::ゴミ山); }

float MoveState::speed() {
    // Zero means not chosen yet; the speed then stays fixed until ResetSpeed().
    if (_speed == 0.0f) _speed = GameState::少年ひとり() ? 6.0f : 3.0f;
    return _speed;
}

void MoveState::ResetSpeed() { _speed = 0.0f; }

void MoveState::SetDirection() {
    const float p = MapState::現在地点();
    if (p < 0.0f) {
        _toRight.reset();
        _destination = 0.0f;
        return;
    }
    const float a = Address(MapState::目的地());
    const float loop = TotalDistance();
    // The destination is unrolled past the ends of the loop so both ways can be compared. With
    // loop 100, position 90 and address 10, right is 110 and left is 10; 20 is less than 80, so
    // the ride goes right to 110.
    const float right = a < p ? a + loop : a;
    const float left = a > p ? a - loop : a;
    _toRight = right - p < p - left;  // a tie rides left
    _destination = *_toRight ? right : left;
}

bool MoveState::toRight() {
    if (!_toRight) SetDirection();
    return _toRight.value_or(false);
}

float MoveState::destination() {
    if (!_toRight) SetDirection();
    return _destination;
}

MoveState::Span MoveState::RestTime(bool update) {
    if (!MapState::IsMoving()) return 0;
    if (GameState::IsTutorial()) return MaxSpan;  // a tutorial ride never arrives by time
    const bool right = toRight();
    const float v = speed();
    float position = MapState::現在地点();
    if (update) {
        const float minutes = TimeManager::SetLastMinutes(TimeManager::TYPE::LastMap);
        position += right ? minutes * v : -minutes * v;
        const float loop = TotalDistance();
        if (right && position >= loop) {
            // Position and destination shift together, which keeps the remaining distance
            // unchanged: 102 of 110 becomes 2 of 10.
            position -= loop;
            _destination -= loop;
        } else if (!right && position <= 0.0f) {
            position += loop;
            _destination += loop;
        }
        MapState::Set現在地点(position);
    }
    const float remaining = right ? _destination - position : position - _destination;
    // When the minutes give no span, the sign of the distance still decides between arrived and
    // never.
    return TimeExtensions::FromMinutes(remaining / v).value_or(remaining < 0 ? TimeExtensions::MinSpan : MaxSpan);
}

bool MoveState::Arrived() { return RestTime(true) < 0; }

店舗 MoveState::NearestShop() {
    const float position = MapState::現在地点();
    float best = TotalDistance();
    店舗 nearest = 店舗::花屋;
    for (int i = 0; i < 店舗Count; ++i) {
        const auto shop = static_cast<店舗>(i);
        if (shop == 店舗::自転車屋 || shop == 店舗::門) continue;
        const float d = std::fabs(Address(shop) - position);
        if (d <= best) {  // the later shop wins a tie
            best = d;
            nearest = shop;
        }
    }
    return nearest;
}
