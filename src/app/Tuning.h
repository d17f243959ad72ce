#pragma once
// Switches a scene between its high- and low-performance objects. The mode is global; the last Tuning
// created applies it. Nothing in the game turns it on, so the low-performance objects are the ones shown.
#include <vector>

#include "platform/Object.h"

class Tuning : public engine::ComponentT<Tuning> {
public:
    std::vector<engine::GameObject*> _highPerformanceObject;
    std::vector<engine::GameObject*> _lowPerformanceObject;

    static bool highPerformance() { return _enable; }
    // Stores the mode and applies it at once when a Tuning exists.
    static void SethighPerformance(bool on);
    static Tuning* Instance() { return _instance; }

    // High-performance objects active exactly when the mode is on, low-performance ones when it is off.
    void Change();

    void Awake() override;
    // Registers the component and its two object lists for scene files.
    static void Register();
    void OnDestroy() override;
    void OnCloned(const engine::CloneMap& map) override;
    std::string_view TypeName() const override { return "Tuning"; }

private:
    static inline bool _enable = false;
    static inline Tuning* _instance = nullptr;
};
