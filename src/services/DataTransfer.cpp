/*
 * Drives the transfer screen from button messages: OnMessage takes a tap, OnClick picks the action
 * by the tapped object's name, and Save or Load runs as a task around one CloudHelper call. Both
 * tasks enter and leave through SetProcessing, which shares _busy and _clicked with OnClick, so
 * taps are dropped while an operation runs. Views and widgets are references set from outside and
 * may be null, so each is checked before use.
 */
#include "services/DataTransfer.h"

#include "platform/DeviceServices.h"
#include "platform/scenefile/Reflect.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "services/CloudHelper.h"
#include "state/GameState.h"
#include "story/ScenarioData.h"
#include "transitions/SceneChanger.h"
#include "views/UIView.h"

using engine::GameObject;

void DataTransfer::Register() {
    engine::RegisterComponent<DataTransfer>("DataTransfer")
        .Field("_mainDialog", &DataTransfer::_mainDialog)
        .Field("_saveResultDialog", &DataTransfer::_saveResultDialog)
        .Field("_loadDialog", &DataTransfer::_loadDialog)
        .Field("_loadResultDialog", &DataTransfer::_loadResultDialog)
        .Field("_errorDialogSave", &DataTransfer::_errorDialogSave)
        .Field("_errorMessageOnLoad", &DataTransfer::_errorMessageOnLoad)
        .Field("_copyToast", &DataTransfer::_copyToast)
        .Field("_saveButton", &DataTransfer::_saveButton)
        .Field("_loadButton", &DataTransfer::_loadButton)
        .Field("_savedTime", &DataTransfer::_savedTime)
        .Field("_userIdDisplay", &DataTransfer::_userIdDisplay)
        .Field("_userIdInput", &DataTransfer::_userIdInput)
        .Field("_canvas", &DataTransfer::_canvas);
}

// Leaves out _clicked, _busy and _inputHandler. With a copied handler id, the copy's OnDestroy
// could remove a handler it never added.
DataTransfer::DataTransfer(const DataTransfer& o)
    : ComponentT(o),
      _mainDialog(o._mainDialog),
      _saveResultDialog(o._saveResultDialog),
      _loadDialog(o._loadDialog),
      _loadResultDialog(o._loadResultDialog),
      _errorDialogSave(o._errorDialogSave),
      _errorMessageOnLoad(o._errorMessageOnLoad),
      _copyToast(o._copyToast),
      _saveButton(o._saveButton),
      _loadButton(o._loadButton),
      _savedTime(o._savedTime),
      _userIdDisplay(o._userIdDisplay),
      _userIdInput(o._userIdInput),
      _canvas(o._canvas) {}

void DataTransfer::Awake() {
    // A fresh game with no progress after the story has nothing worth carrying over.
    if (_saveButton) _saveButton->SetInteractable(!(ScenarioData::IsStarting() && !GameState::BtSクリア済み()));
    // The code field decides this button from here on: OnInputID turns it on as soon as there is
    // text.
    if (_loadButton) _loadButton->SetInteractable(false);
    if (_userIdInput)
        _inputHandler = _userIdInput->onValueChanged.Add([this](const std::string& v) { OnInputID(v); });
}

void DataTransfer::OnDestroy() {
    // The handler captures this, so it must leave the field's list before the component goes.
    if (_userIdInput && _inputHandler) _userIdInput->onValueChanged.Remove(*_inputHandler);
    _inputHandler.reset();
}

void DataTransfer::OnMessage(std::string_view message, const engine::MessageArg& arg) {
    if (message != "OnClick") return;
    if (auto* g = std::get_if<GameObject*>(&arg)) OnClick(*g);
}

void DataTransfer::OnStart() {
    if (_mainDialog) _mainDialog->Show(kShowTime);
}

void DataTransfer::OnClick(GameObject* click) {
    // _clicked must stay put during an operation, because SetProcessing(false) restores the button
    // it points to.
    if (!click || _busy) return;
    _clicked = click;
    const std::string& name = click->name();
    if (name == "StartSaveButton") {
        engine::StartTask(this, Save());
    } else if (name == "LoadDialogButton") {
        if (_loadDialog) _loadDialog->Show(kShowTime);
        if (_userIdInput) {
            _userIdInput->ActivateInputField();
            // Opening the dialog is no text change, so the load button is set here from whatever
            // the field already holds.
            OnInputID(_userIdInput->text());
        }
        if (_errorMessageOnLoad) _errorMessageOnLoad->Hide(0);
    } else if (name == "UserID") {
        // With no code on display there is nothing to copy, and the clipboard keeps its content.
        if (_userIdDisplay && !_userIdDisplay->text.empty()) {
            engine::Device().SetClipboardText(_userIdDisplay->text);
            ShowToast();
        }
    } else if (name == "StartLoadButton") {
        engine::StartTask(this, Load());
    } else if (name == "StartGameButton") {
        SceneChanger::LoadSceneFade(gameObject().scene(), "タイトル", 0.5f, 0);
    }
}

void DataTransfer::OnInputID(const std::string& value) {
    if (_loadButton) _loadButton->SetInteractable(!value.empty());
}

void DataTransfer::ShowToast() {
    engine::StartTask(this, Toast());
}

engine::Task DataTransfer::Toast() {
    if (!_copyToast) co_return;
    _copyToast->Show(kShowTime);
    // Counted from the start of the fade-in: with 0.5 s to come up, the toast stands fully shown
    // for about 1.5 s, then takes 0.25 s to go.
    co_await engine::WaitRealtime{kToastSeconds};
    _copyToast->Hide(kToastHideTime);
}

engine::Task DataTransfer::Save() {
    co_await SetProcessing(true);
    CloudHelper::SaveResult result;
    auto took = [&result](CloudHelper::SaveResult r) { result = std::move(r); };
    co_await CloudHelper::Save(took);
    // The result starts empty, so a refusal and a callback that never came both end here, and the
    // main dialog stays up for another try.
    if (!result.code || result.code->empty()) {
        if (_errorDialogSave) _errorDialogSave->Show(kShowTime);
    } else {
        if (_userIdDisplay) _userIdDisplay->SetText(*result.code);
        if (_savedTime) _savedTime->SetText(result.savedTime.value_or(""));
        if (_mainDialog) _mainDialog->Hide(0);
        if (_saveResultDialog) _saveResultDialog->Show(0);
    }
    co_await SetProcessing(false);
}

engine::Task DataTransfer::Load() {
    co_await SetProcessing(true);
    if (_errorMessageOnLoad) _errorMessageOnLoad->Hide(0);
    // Codes are used exactly as typed.
    const std::string code = _userIdInput ? _userIdInput->text() : std::string();
    // Stays false unless the callback reports success, so silence counts as a failure.
    bool found = false;
    auto took = [&found](bool ok) { found = ok; };
    co_await CloudHelper::Load(code, took);
    if (found) {
        if (_mainDialog) _mainDialog->Hide(0);
        if (_loadDialog) _loadDialog->Hide(0);
        if (_loadResultDialog) _loadResultDialog->Show(0);
    } else if (_errorMessageOnLoad) {
        _errorMessageOnLoad->Show(kShowTime);
    }
    co_await SetProcessing(false);
}

// Call it in pairs, on then off, on every path through an operation; without the second call the
// screen stays locked. The "Processing" and "ButtonText" children are optional, and a button
// without them is still disabled and enabled.
engine::Task DataTransfer::SetProcessing(bool on) {
    if (on) _busy = true;
    // The result view has a moment to come up before the screen takes taps again.
    if (!on) co_await engine::WaitRealtime{kBusyTailSeconds};
    if (_canvas) _canvas->blocksRaycasts = !on;
    if (_clicked) {
        if (auto* button = _clicked->GetComponent<engine::ui::Selectable>()) button->SetInteractable(!on);
        if (GameObject* processing = _clicked->FindDeep("Processing")) processing->SetActive(on);
        if (GameObject* label = _clicked->FindDeep("ButtonText"))
            if (auto* text = label->GetComponent<engine::ui::Text>()) {
                engine::Color c = text->color;
                c.a = on ? 0.2f : 1.0f;
                text->color = c;
            }
    }
    // Cleared last, so OnClick refuses taps until the wait is over and the canvas and button are
    // back.
    if (!on) _busy = false;
}
