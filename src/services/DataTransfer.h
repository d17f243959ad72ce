#pragma once
// The screen that moves a game to another device: on the old device it uploads the save and shows the
// transfer code (a tap on the code copies it); on the new device the player types the code and the save
// comes down. While a cloud operation runs, the pressed button shows its busy indicator and the screen
// takes no taps; every failure ends the busy state and shows the error view.
#include <optional>
#include <string>
#include <string_view>

#include "platform/NotificationList.h"
#include "platform/Object.h"
#include "platform/Task.h"

class UIView;
namespace engine::ui {
class Button;
class CanvasGroup;
class InputField;
class Text;
}  // namespace engine::ui

class DataTransfer : public engine::ComponentT<DataTransfer> {
  public:
    static constexpr float kShowTime = 0.5f, kToastHideTime = 0.25f;
    static constexpr double kToastSeconds = 2.0, kBusyTailSeconds = 0.1;

    UIView* _mainDialog = nullptr;
    UIView* _saveResultDialog = nullptr;
    UIView* _loadDialog = nullptr;
    UIView* _loadResultDialog = nullptr;
    UIView* _errorDialogSave = nullptr;
    UIView* _errorMessageOnLoad = nullptr;
    UIView* _copyToast = nullptr;
    engine::ui::Button* _saveButton = nullptr;
    engine::ui::Button* _loadButton = nullptr;
    engine::ui::Text* _savedTime = nullptr;
    engine::ui::Text* _userIdDisplay = nullptr;
    engine::ui::InputField* _userIdInput = nullptr;
    engine::ui::CanvasGroup* _canvas = nullptr;
    engine::GameObject* _clicked = nullptr;

    DataTransfer() = default;
    // Scene-file copies keep their references; the handlers are the copy's own.
    DataTransfer(const DataTransfer& o);

    void Awake() override;
    void Start() override { OnStart(); }
    void OnDestroy() override;
    void OnMessage(std::string_view message, const engine::MessageArg& arg) override;

    void OnStart();
    void OnClick(engine::GameObject* click);
    void OnInputID(const std::string& value);
    void ShowToast();

    engine::Task Save();
    engine::Task Load();
    engine::Task SetProcessing(bool on);
    // True from a pressed upload or download until its busy state has ended.
    bool busy() const { return _busy; }

    static void Register();

  private:
    engine::Task Toast();
    bool _busy = false;
    std::optional<engine::HandlerId> _inputHandler;
};
