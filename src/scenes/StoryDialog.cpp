/*
 * Words a confirmation dialog from the requested type and the state of the save, then carries the
 * choice out when its button is clicked. Show keeps the type and chapter, and OnClick hands the
 * chapter to ScenarioData and the type to the TitleScene above it. Both the view and that scene
 * are looked up on the first Show, so a click does its full work only after one.
 */
#include "scenes/StoryDialog.h"

#include "platform/scenefile/Reflect.h"
#include "scenes/TitleScene.h"
#include "state/GameState.h"
#include "state/ItemData.h"
#include "story/ScenarioData.h"
#include "text/SlumText.h"
#include "text/SlumTextView.h"
#include "views/UIView.h"

std::string StoryDialog::Description(const std::string& text, const std::string& commonNote) {
    return text + "\n<size=50%> </size>\n<size=80%>" + commonNote + "</size>";
}

void StoryDialog::Show(std::string_view type, int chapter) {
    if (!_view) {
        _view = GetComponent<UIView>();
        _scene = gameObject().GetComponentInParent<TitleScene>(true);
    }
    _type = std::string(type);
    engine::GameObject* buttonArea = _button ? _button->gameObject().parent() : nullptr;
    // Switched on each time because an earlier locked Show may have left it off.
    if (buttonArea) buttonArea->SetActive(true);
    // Any rate below 1 locks the after-story: the type changes before the texts are chosen, and
    // the hidden area takes the button with it.
    if (_type == "BtS" && ItemData::Collection::Rate() < 1) {
        _type = "Locked";
        if (buttonArea) buttonArea->SetActive(false);
    }
    _chapter = chapter;
    if (_view) _view->Show(0.3f);

    std::string flavor, description, button;
    if (_type == "KOLIBE") {
        flavor = "書きなおし_フレーバー", description = "書きなおし_説明", button = "書きなおす";
    } else if (_type == "BtS") {
        flavor = "その後_フレーバー";
        description = GameState::BtS開始済み() ? "その後_説明2" : "その後_説明1";
        button = GameState::BtS開始済み() ? "やりなおす" : "はじめる";
    } else {
        flavor = "未解放_フレーバー", description = "未解放_説明";
    }
    if (_flavorText) _flavorText->SetKey(flavor);
    if (_button && !button.empty()) _button->SetKey(button);
    if (_description) {
        const std::string note = _type == "Locked" ? std::string() : SlumText::GetLocalized("シナリオやり直し_共通説明");
        // The text is put together from two entries, so no single key stands for it.
        _description->_key.clear();
        _description->UpdateText(Description(SlumText::GetLocalized(description), note));
    }
}

void StoryDialog::OnMessage(std::string_view message, const engine::MessageArg& arg) {
    if (message != "OnClick") return;
    if (auto* g = std::get_if<engine::GameObject*>(&arg)) OnClick(*g);
}

void StoryDialog::OnClick(engine::GameObject* click) {
    if (!click || click->name() != "RestartButton") return;
    // The story data goes back first, since the title picks the next scene from the state it
    // finds.
    ScenarioData::Restart(_chapter);
    if (_view) _view->Hide(0.25f);
    if (_scene) _scene->Restart(_type);
}

void StoryDialog::Register() {
    engine::RegisterComponent<StoryDialog>("StoryDialog")
        .Field("_flavorText", &StoryDialog::_flavorText)
        .Field("_description", &StoryDialog::_description)
        .Field("_button", &StoryDialog::_button);
}
