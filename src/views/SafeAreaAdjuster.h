#pragma once
// Moves or resizes one screen element so that it keeps clear of, or reaches into, the unsafe bands
// at the top and bottom of the screen (notches, rounded corners, the navigation bar), measured by
// the ScreenHelper above it. Every layout change is announced through OnLayoutChanged.
#include <vector>

#include "platform/Math.h"
#include "platform/NotificationList.h"
#include "platform/Object.h"

class ScreenHelper;

class SafeAreaAdjuster : public engine::ComponentT<SafeAreaAdjuster> {
  public:
    enum class TYPE {
        NONE = 0,
        EXPAND_TOP = 1,
        SHRINK_Y = 2,
        MOVE_DOWN = 3,
        MOVE_UP = 4,
        EXPAND_BOTTOM = 5,
        SHRINK_TOP = 6,
        SHRINK_BOTTOM = 7,
        IN_SCREEN_TOP = 8,
        IN_SCREEN_BOTTOM = 9,
        GAME_AREA = 10,
        IN_SCREEN = 11,
    };

    TYPE Type = TYPE::NONE;
    // Bounds of the band heights; MaxHeight <= 0 means no upper bound.
    float MinHeight = 0;
    float MaxHeight = 0;
    // The size offset and anchored position as authored, taken on creation.
    engine::Vec2 SizeOrg{};
    engine::Vec2 PositionOrg{};

    static inline std::vector<SafeAreaAdjuster*> Adjusters;
    static inline engine::NotificationList<> OnLayoutChanged;

    SafeAreaAdjuster() = default;
    SafeAreaAdjuster(const SafeAreaAdjuster& o)
        : ComponentT(o), Type(o.Type), MinHeight(o.MinHeight), MaxHeight(o.MaxHeight) {}
    ~SafeAreaAdjuster() override { Leave(); }

    // Re-adjusts every active adjuster.
    static void OnSizedChanged();
    void AdjustLayout();
    void Pause() { _isEnable = false; }
    void Resume() { _isEnable = true; }
    bool isEnable() const { return _isEnable; }
    // The helper this element measures by; looked up again when the old one is gone (moved elsewhere).
    ScreenHelper* helper();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override { Leave(); }

    static void Register();

  private:
    void Leave();
    void ComputeCorners();
    void FindHelper();

    engine::RectTransform* _rect = nullptr;
    ScreenHelper* _helper = nullptr;
    engine::Weak _helperLife;
    engine::Vec2 _corners[4]{};
    bool _hasCorners = false;
    bool _isEnable = true;
};

std::string_view ToName(SafeAreaAdjuster::TYPE t);
