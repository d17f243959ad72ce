/*
 * Shows an amount of Deru and counts it smoothly towards a target. _deru is the number on the
 * label and _endDeru the target; UpdateDeru tweens the first to the second. The main header takes
 * its target from PlayerData through a listener, while the other kind receives both numbers as
 * text through SetDeru and starts counting when enabled.
 */
#include "town/Header.h"

#include <cstdlib>

#include "platform/Tween.h"
#include "platform/anim/Animation.h"
#include "platform/scenefile/Reflect.h"
#include "platform/ui/Text.h"
#include "state/PlayerData.h"
#include "text/SlumText.h"

// The presence of an Animator is what tells the two kinds apart. The main header starts at the
// current balance, so there is nothing to count up at first.
void Header::Awake() {
    _isMain = gameObject().GetComponent<engine::Animator>() == nullptr;
    if (_isMain) {
        _endDeru = PlayerData::Deru();
        Setderu(_endDeru);
    }
}

// Changes only the displayed number, not the player's balance.
void Header::Setderu(int value) {
    _deru = value;
    if (_deruText) _deruText->text = SlumText::PriceText(value, 100, false);
}

void Header::OnEnable() {
    if (_isMain) {
        _listener = PlayerData::AddListener([this] { UpdateDeru(); });
        _listening = true;
        _endDeru = PlayerData::Deru();
    }
    // The notice closes at the end of its clip; its animator rewinds when disabled, so each showing
    // plays the clip from its start.
    UpdateDeru(0.5f);
}

// _listening guards the removal, because a header that is not the main one never registered and
// its _listener is no valid id.
void Header::OnDisable() {
    engine::Tweens::Kill(TweenId());
    if (_listening) PlayerData::RemoveListener(_listener);
    _listening = false;
}

// Counting resumes from the number now shown: if the target moves from 150 to 200 while the label
// reads 120, it runs from 120 to 200. The id differs between main and sub headers, so killing one
// count leaves the other running.
void Header::UpdateDeru(float delay) {
    engine::Tweens::Kill(TweenId());
    engine::Tweens::To<int>([this] { return _deru; }, [this](int v) { Setderu(v); }, _endDeru, 0.5)
        .SetDelay(delay)
        .SetUpdate(true)
        .SetId(TweenId())
        .SetLink(this);
}

void Header::UpdateDeru() {
    _endDeru = PlayerData::Deru();
    UpdateDeru(0);
}

// Expects "from/to", such as "100/250"; text without a slash is ignored. It sets the start and the
// target but starts no tween, which is left to OnEnable.
void Header::SetDeru(const std::string& text) {
    const auto slash = text.find('/');
    if (slash == std::string::npos) return;
    const int from = std::atoi(text.substr(0, slash).c_str());
    const int to = std::atoi(text.substr(slash + 1).c_str());
    Setderu(from);
    _endDeru = to;
    // The main header is given "250/250", so it shows the final amount at once instead of counting
    // too.
    if (_main) _main->SetDeru(std::to_string(to) + "/" + std::to_string(to));
}

void Header::OnMessage(std::string_view message, const engine::MessageArg&) {
    if (message == "OnEndAnimation" && !_isMain) gameObject().SetActive(false);
}

void Header::Register() {
    engine::RegisterComponent<Header>("Header")
        .Field("_deruText", &Header::_deruText)
        .Field("_main", &Header::_main);
}
