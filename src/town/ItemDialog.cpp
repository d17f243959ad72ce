/*
 * Fills an overlay with one item's texts, prices and picture, fades it in and runs the reward
 * button it may carry. Set writes the contents without showing anything; the showing methods then
 * store or clear the reward callback, switch the button to match and fade in over half a second.
 * After that come two moments, OnResultShown and OnFrameShown, sent as messages by an animator or
 * by a timer when there is none. They drop the button into place and reveal the ad contents.
 * OnEnable and OnDeactivated pause and resume game time, so they have to stay a pair.
 */
#include "town/ItemDialog.h"

#include "app/BrinwickOS.h"
#include "app/BrinwickTime.h"
#include "game/SlumUtil.h"
#include "platform/Tween.h"
#include "platform/anim/Animation.h"
#include "platform/scenefile/Reflect.h"
#include "state/ItemData.h"
#include "state/MapState.h"
#include "text/SlumText.h"
#include "town/ItemImage.h"
#include "town/TownViewUtil.h"

void ItemDialog::Register() {
    engine::RegisterComponent<ItemDialog>("ItemDialog")
        .Inherit<UIView>()
        .Field("_movieButton", &ItemDialog::_movieButton)
        .Field("_upLabelDefault", &ItemDialog::_upLabelDefault)
        .Field("_upLabelTriple", &ItemDialog::_upLabelTriple)
        .Field("_newLabel", &ItemDialog::_newLabel)
        .Field("_getLabel", &ItemDialog::_getLabel)
        .Field("_adFrame", &ItemDialog::_adFrame)
        .Field("_adContents", &ItemDialog::_adContents)
        .Field("_itemFrame", &ItemDialog::_itemFrame)
        .Field("_item", &ItemDialog::_item);
}

// _rewardCallback is left out on purpose of the list, so a copy starts with no reward to grant;
// the object pointers are taken over as they stand.
ItemDialog::ItemDialog(const ItemDialog& o)
    : ComponentT(o),
      _movieButton(o._movieButton),
      _upLabelDefault(o._upLabelDefault),
      _upLabelTriple(o._upLabelTriple),
      _newLabel(o._newLabel),
      _getLabel(o._getLabel),
      _adFrame(o._adFrame),
      _adContents(o._adContents),
      _itemFrame(o._itemFrame),
      _item(o._item) {}

void ItemDialog::Show(std::string_view item) {
    Set(item);
    _rewardCallback = nullptr;
    if (_movieButton) _movieButton->SetActive(false);
    UIView::Show(0.5f);
    ReportShownLater();
}

void ItemDialog::ShowItem(std::optional<std::string> item) {
    if (item) Show(*item);
    else ShowPrepared();
}

// Leaves the labels and picture alone, so Set must have run before. An older reward is dropped,
// otherwise a result shown without one could still grant it.
void ItemDialog::ShowPrepared() {
    _rewardCallback = nullptr;
    if (_movieButton) _movieButton->SetActive(false);
    UIView::Show(0.5f);
    ReportShownLater();
}

void ItemDialog::Set(std::string_view item) {
    _item = std::string(item);
    const 店舗 here = MapState::目的地();
    const int buy = ItemData::Price(item);
    // At the garbage mountain the sale price counts as 0, so the profit label gets minus the buy
    // price. An item bought at 300 gives -300 there, and 150 in a shop that pays 450.
    const int sale = here == 店舗::ゴミ山 ? 0 : ItemData::Price(item, here);
    engine::GameObject* root = &gameObject();
    TownViewUtil::SetLabel(root, "ItemLabel", SlumText::FullName(item));
    TownViewUtil::SetLabel(root, "Flavor", SlumText::FlavorText(item).value_or(""));
    TownViewUtil::SetLabel(root, "Price1", SlumText::PriceText(buy, 100, false));
    TownViewUtil::SetLabel(root, "Price2", SlumText::PriceText(sale, 100, false));
    TownViewUtil::SetLabel(root, "UpPrice", SlumText::SignedPrice(sale - buy));
    // The two labels are a switched pair: if either is missing, both keep the state they had.
    if (_newLabel && _getLabel) {
        const bool bought = ItemData::HasBought::Get(item);
        _newLabel->SetActive(!bought);
        _getLabel->SetActive(bought);
    }
    if (auto* image = gameObject().GetComponentInChildren<ItemImage>(true)) image->Set(item);
}

void ItemDialog::ShowWithReward(std::function<void()> callback) {
    _rewardCallback = std::move(callback);
    if (_movieButton) _movieButton->SetActive(static_cast<bool>(_rewardCallback));
    // Only the view named "FeverResult" moves its ad frame: to -230 when a reward is offered, to
    // -150 when not. Tweens filed under the view's own name are stopped before the new fade
    // starts.
    if (name() == "FeverResult" && _adFrame) {
        _adFrame->transform().anchoredPosition.y = _rewardCallback ? -230.f : -150.f;
        engine::Tweens::Kill(TweenName());
    }
    UIView::Show(0.5f);
    ReportShownLater();
}

void ItemDialog::ReportShownLater() {
    // A dialog with a show animation hears the two moments from it; without one they come with the fade.
    if (GetComponent<engine::Animator>()) return;
    // The half second matches the fade started by Show. The lambda uses this, so the call is
    // linked to the dialog.
    engine::Tweens::DelayedCall(0.5, [this] {
        OnResultShown();
        OnFrameShown();
    }, true).SetId(TweenName() + "Shown").SetLink(this);
}

void ItemDialog::PlayOn(engine::GameObject* label, std::string_view state) {
    if (!label) return;
    if (auto* anim = label->GetComponent<engine::Animator>()) anim->Play(state);
}

void ItemDialog::SetTriple() {
    SlumUtil::PlaySound("所持金増減");
    PlayOn(_upLabelDefault, "もうけ非表示");
    // Without an animator there is no hidden state to play, so the label is switched off instead.
    // OnEnable switches it on again for the next opening.
    if (_upLabelDefault && !_upLabelDefault->GetComponent<engine::Animator>()) _upLabelDefault->SetActive(false);
    if (_upLabelTriple) {
        if (auto* view = _upLabelTriple->GetComponent<UIView>()) view->Show(0.5f);
        else _upLabelTriple->SetActive(true);
        PlayOn(_upLabelTriple, "もうけ３倍");
    }
}

void ItemDialog::OnClick(engine::GameObject* clicked) {
    if (!clicked) return;
    const std::string& n = clicked->name();
    if (n == "動画広告ボタン") {
        // Granted once: the button goes at once, so a second tap finds nothing to grant.
        if (_movieButton) _movieButton->SetActive(false);
        // The callback is moved out and the member cleared before the call, so a callback that
        // opens this dialog again with a new reward does not have that reward wiped afterwards.
        auto grant = std::move(_rewardCallback);
        _rewardCallback = nullptr;
        if (grant) grant();
        return;
    }
    if (n == "ShareButton") {
        const engine::RectTransform* frame = _itemFrame ? &_itemFrame->transform() : nullptr;
        StartTask(Brinwick::OS::ShareImage(SlumText::FullName(_item), SlumUtil::ShareURL(), frame));
        return;
    }
    UIView::OnClick(clicked);
}

void ItemDialog::OnResultShown() {
    // An inactive button means no reward was offered or it has been taken already, so there is
    // nothing to drop in.
    if (!_movieButton || !_movieButton->activeSelf()) return;
    engine::RectTransform& t = _movieButton->transform();
    // The button starts at 340 and falls to -140 with a slight overshoot. The tween holds a
    // reference to its transform, hence the link to the button rather than to the dialog.
    t.anchoredPosition.y = 340;
    engine::Tweens::To<float>([&t] { return t.anchoredPosition.y; }, [&t](float y) { t.anchoredPosition.y = y; },
                              -140.f, 0.5)
        .SetEase(engine::Ease::OutBack)
        .SetUpdate(true)
        .SetId(TweenName() + "Movie")
        .SetLink(_movieButton);
}

void ItemDialog::OnFrameShown() {
    if (_adContents) _adContents->SetActive(true);
}

void ItemDialog::OnEnable() {
    Brinwick::Time::Pause(false);
    // Undoes what the last showing left behind: ad contents wait for OnFrameShown, and the labels
    // go back to how they were before SetTriple.
    if (_adContents) _adContents->SetActive(false);
    if (_upLabelDefault) _upLabelDefault->SetActive(true);
    if (_upLabelTriple) _upLabelTriple->SetActive(false);
}

void ItemDialog::OnDeactivated() {
    UIView::OnDeactivated();
    Brinwick::Time::Play(false);
}

void ItemDialog::OnMessage(std::string_view message, const engine::MessageArg& arg) {
    if (message == "OnResultShown") OnResultShown();
    else if (message == "OnFrameShown") OnFrameShown();
    else UIView::OnMessage(message, arg);
}
