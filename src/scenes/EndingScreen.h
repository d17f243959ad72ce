#pragma once
// The ending scene "エンディング": its authored timeline together with the closing picture book, then the
// title loaded over it. The same objects placed inside the title replay the ending (memory mode): they
// start at once and report the end upward as "OnShownFinInEnding".
#include <optional>
#include <vector>

#include "platform/NotificationList.h"
#include "platform/Object.h"
#include "platform/Task.h"

namespace engine {
class TimelinePlayer;
}
namespace engine::ui {
class Camera;
}

class EndingMekuri;
class EndingPartEhon;

class EndingScreen : public engine::ComponentT<EndingScreen> {
  public:
    // True while the ending moves to the title: the title reads it while it is created.
    static inline bool IsActive = false;

    engine::ui::Camera* _camera = nullptr;
    EndingMekuri* _mekuri = nullptr;
    EndingPartEhon* _ehon1 = nullptr;
    std::vector<engine::GameObject*> _forMemoryOnly;
    std::vector<engine::GameObject*> _forEndingOnly;

    EndingScreen() = default;
    EndingScreen(const EndingScreen& o)
        : ComponentT(o),
          _camera(o._camera),
          _mekuri(o._mekuri),
          _ehon1(o._ehon1),
          _forMemoryOnly(o._forMemoryOnly),
          _forEndingOnly(o._forEndingOnly) {}

    bool isMemory() const { return _isMemory; }
    engine::TimelinePlayer* director() const { return _director; }
    bool playing() const { return _playing; }

    void Mekuri();
    void OnCompletedEnding();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnMessage(std::string_view message, const engine::MessageArg& arg) override;
    std::string_view TypeName() const override { return "EndingScreen"; }
    static void Register();

  private:
    engine::Task Prepare();
    engine::Task MoveToTitle();
    engine::TimelinePlayer* _director = nullptr;
    bool _isMemory = false;
    bool _playing = false;
    bool _completing = false;
    engine::TaskHandle _prepare;
    std::vector<std::string> _pages;  // of the closing book, held while the screen is open
    std::optional<engine::HandlerId> _skip;
};

// The timeline's hooks: "Mekuri" turns the ending's page, "OnShownFin" reports the end of the memory
// (message "OnShownFinInEnding" up the hierarchy), "OnCompleted" the end of the real ending
// ("OnCompletedEnding").
class EndingPart : public engine::ComponentT<EndingPart> {
  public:
    void Mekuri();
    void OnShownFin();
    void OnCompleted();
    void OnMessage(std::string_view message, const engine::MessageArg& arg) override;
    std::string_view TypeName() const override { return "EndingPart"; }
};

// Keeps its object only in one mode: in memory mode (inside the title) or in the real ending.
class EndingSwitcher : public engine::ComponentT<EndingSwitcher> {
  public:
    bool _forMemory = false;
    void Awake() override;
    std::string_view TypeName() const override { return "EndingSwitcher"; }
};

// Reveals its label letter by letter over 1.5 s each time it is activated.
class EndingText : public engine::ComponentT<EndingText> {
  public:
    static constexpr float _time = 1.5f;
    void Awake() override;
    void OnEnable() override;
    void ShowText();
    std::string_view TypeName() const override { return "EndingText"; }

  private:
    engine::Task Reveal();
};
