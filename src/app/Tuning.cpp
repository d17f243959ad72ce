/*
 * Toggles two opposing object lists from one static flag, which outlives any instance and is
 * applied again when a new one awakes.
 */
#include "app/Tuning.h"

#include "platform/scenefile/Reflect.h"

void Tuning::Register() {
    engine::RegisterComponent<Tuning>("Tuning")
        .Field("_highPerformanceObject", &Tuning::_highPerformanceObject)
        .Field("_lowPerformanceObject", &Tuning::_lowPerformanceObject);
}

void Tuning::SethighPerformance(bool on) {
    _enable = on;
    if (_instance) _instance->Change();
}

void Tuning::Change() {
    for (engine::GameObject* g : _highPerformanceObject)
        if (g && !g->IsDestroyed()) g->SetActive(_enable);
    for (engine::GameObject* g : _lowPerformanceObject)
        if (g && !g->IsDestroyed()) g->SetActive(!_enable);
}

void Tuning::Awake() {
    _instance = this;
    Change();
}

void Tuning::OnDestroy() {
    // A newer instance may already have taken over, and its registration must survive this one's
    // destruction.
    if (_instance == this) _instance = nullptr;
}

void Tuning::OnCloned(const engine::CloneMap& map) {
    // Passes each entry through the clone map to update the clone's references.
    for (auto& g : _highPerformanceObject) g = map.Map(g);
    for (auto& g : _lowPerformanceObject) g = map.Map(g);
}
