/*
 * Flies two drones over the screen on repeating timers. DroneController::Show starts one timer
 * chain per drone, and each tick calls that drone's Show, which asks DroneTimers whether it has
 * something to offer and, if so, starts a flight. Charges and readiness live in DroneTimers, not
 * in the views, so they are read afresh on each tick. DroneController::Hide cancels the timers by
 * id and hides the views, after which Show may start them again.
 */
#include "town/Drones.h"

#include <string>

#include "platform/scenefile/Reflect.h"
#include "state/DroneTimers.h"
#include "state/GameState.h"
#include "town/DropItemGenerator.h"

namespace {

// A drone crosses the screen from where it was placed, leftwards, and goes.
void FlyAcross(UIView& drone, const std::string& id) {
    engine::RectTransform* t = &drone.transform();
    // The flight starts from the present position, so a caller that wants a fixed start has to set
    // it before calling.
    const float from = t->anchoredPosition.x;
    // An earlier flight under the same id would keep writing x against the new one.
    engine::Tweens::Kill(id);
    // 2600 units in 14 seconds at constant speed, about 186 units a second.
    engine::Tweens::To<float>([t] { return t->anchoredPosition.x; }, [t](float x) { t->anchoredPosition.x = x; },
                              from - 2600.f, 14.0)
        .SetEase(engine::Ease::Linear)
        .SetId(id)
        .SetLink(&drone.gameObject())
        .OnComplete([&drone] { drone.Hide(0.5f); });
}

}  // namespace

// --- skip drone ----------------------------------------------------------------------------------------

void SkipDrone::Register() {
    engine::RegisterComponent<SkipDrone>("SkipDrone")
        .Inherit<UIView>()
        .Field("_lightOff", &SkipDrone::_lightOff)
        .Field("_lightOn", &SkipDrone::_lightOn);
}

int SkipDrone::Max() { return DroneTimers::SkipMax(); }
int SkipDrone::Count() { return DroneTimers::SkipCount(); }
void SkipDrone::Reset() { DroneTimers::SkipReset(); }
void SkipDrone::OnConsumed() { DroneTimers::SkipOnConsumed(); }
bool SkipDrone::IsReady() { return DroneTimers::SkipIsReady(); }

void SkipDrone::Show() {
    // The flight moves the drone itself, so the first position seen is kept and restored before
    // each later flight.
    if (!_orgPosition) _orgPosition = transform().anchoredPosition;
    transform().anchoredPosition = *_orgPosition;
    // With no charge left the drone simply stays off until the next tick asks again.
    gameObject().SetActive(false);
    if (Count() > 0) {
        UIView::Show(0.5f);
        FlyAcross(*this, TweenName() + "Fly");
    }
}

void SkipDrone::OnEnable() {
    const int max = Max(), count = Count();
    // Both lists are indexed by charge: with a maximum of 3 and a count of 2, three unlit lamps
    // and the first two lit ones are on.
    for (std::size_t i = 0; i < _lightOff.size(); ++i)
        if (_lightOff[i]) _lightOff[i]->SetActive(static_cast<int>(i) < max);
    for (std::size_t i = 0; i < _lightOn.size(); ++i)
        if (_lightOn[i]) _lightOn[i]->SetActive(static_cast<int>(i) < count);
}

// --- fever drone ---------------------------------------------------------------------------------------

void FeverDrone::Register() {
    engine::RegisterComponent<FeverDrone>("FeverDrone").Inherit<UIView>().Field("_disabled", &FeverDrone::_disabled);
}

bool FeverDrone::IsReady() { return DroneTimers::FeverIsReady(); }
void FeverDrone::OnConsumed() { DroneTimers::FeverOnConsumed(); }
void FeverDrone::Reset() { DroneTimers::FeverReset(); }

void FeverDrone::Show() {
    gameObject().SetActive(false);
    if (_disabled) _disabled->SetActive(false);
    if (IsReady()) {
        UIView::Show(0.5f);
        FlyAcross(*this, TweenName() + "Fly");
    } else if (_disabled) {
        if (auto* view = _disabled->GetComponent<UIView>()) {
            view->Show(0.5f);
            FlyAcross(*view, view->TweenName() + "Fly");
        } else {
            _disabled->SetActive(true);
        }
    }
}

void FeverDrone::Hide(float time) {
    UIView::Hide(time);
    if (!_disabled) return;
    if (auto* view = _disabled->GetComponent<UIView>()) view->Hide(time);
    else _disabled->SetActive(false);
}

// --- controller ----------------------------------------------------------------------------------------

void DroneController::Register() {
    engine::RegisterComponent<DroneController>("DroneController")
        .Field("_skipDrone", &DroneController::_skipDrone)
        .Field("_feverDrone", &DroneController::_feverDrone)
        .Field("_denchu", &DroneController::_denchu)
        .Field("_dropItems", &DroneController::_dropItems);
}

std::string DroneController::Id(const char* what) const {
    // The address keeps the ids of two controllers apart, so that hiding one does not kill the
    // timers of the other.
    return std::string("DroneController") + what + std::to_string(reinterpret_cast<std::uintptr_t>(this));
}

void DroneController::Awake() {
    if (_awoken) return;
    _awoken = true;
    // Everything starts hidden and without timers until Show is called.
    Hide(0);
}

void DroneController::Show() {
    if (_isShowing) return;
    _isShowing = true;
    if (GameState::機能有効("ドローン")) {
        const bool feverReady = FeverDrone::IsReady();
        auto fly = [this](const std::string& id, double first, double every, void (DroneController::*f)()) {
            // The first call has its own delay and then starts the endless one. Both carry the
            // same id, so one Kill ends the chain in either stage.
            engine::Tweens::DelayedCall(first, [this, id, every, f] {
                (this->*f)();
                engine::Tweens::DelayedCall(every, [this, f] { (this->*f)(); }).SetId(id).SetLoops(-1).SetLink(this);
            }).SetId(id).SetLink(this);
        };
        // A ready fever drone goes first: fever at 0, 50, 100 seconds and skip at 15, 55, 95.
        // Otherwise skip comes at 3, 43, 83 and fever at 10, 60, 110.
        fly(Id("Skip"), feverReady ? 15 : 3, 40, &DroneController::FlySkipDrone);
        fly(Id("Fever"), feverReady ? 0 : 10, 50, &DroneController::FlyFeverDrone);
    }
    if (GameState::機能有効("空き缶") && _dropItems) _dropItems->Run();
    if (GameState::機能有効("マップ") && _denchu) _denchu->Show(1.f);
}

void DroneController::Hide(float time) {
    if (_skipDrone) _skipDrone->Hide(time);
    if (_feverDrone) _feverDrone->Hide(time);
    // This view takes eight times as long to go as the drones: 4 seconds for a time of 0.5.
    if (_denchu) _denchu->Hide(8 * time);
    if (_dropItems) _dropItems->Stop();
    engine::Tweens::Kill(Id("Skip"));
    engine::Tweens::Kill(Id("Fever"));
    _isShowing = false;
}

void DroneController::FlySkipDrone() {
    if (_skipDrone) _skipDrone->Show();
}

void DroneController::FlyFeverDrone() {
    if (_feverDrone) _feverDrone->Show();
}

void DroneController::OnDestroy() {
    engine::Tweens::Kill(Id("Skip"));
    engine::Tweens::Kill(Id("Fever"));
}
