#include "town/TalkFukidasi.h"

#include <algorithm>

#include "platform/Tween.h"
#include "platform/anim/Animation.h"
#include "platform/scenefile/Reflect.h"
#include "platform/ui/Text.h"
#include "text/SlumTextView.h"
#include "views/UIView.h"

void TalkFukidasi::Awake() {
    _orgSize = transform().sizeDelta;
}

void TalkFukidasi::Init() {
    if (_inited && _view) return;
    _inited = true;
    const std::string& n = gameObject().name();
    _isNormal = n != "コンボふきだし" && n.find("売") == std::string::npos;
    _text = gameObject().GetComponentInChildren<SlumTextView>(true);
    _label = gameObject().GetComponentInChildren<engine::ui::Text>(true);
    _view = gameObject().GetComponent<UIView>();
    if (!_view) _view = gameObject().AddComponent<UIView>();
    _animator = gameObject().GetComponent<engine::Animator>();
}

bool TalkFukidasi::isActive() const {
    return gameObject().activeInHierarchy() && gameObject().activeSelf();
}

bool TalkFukidasi::rendering() const {
    return _view && _view->rendering;
}

bool TalkFukidasi::typing() const {
    return _text && isActive() && _text->animating();
}

void TalkFukidasi::ShowAll() {
    if (_text) _text->ShowAll();
}

double TalkFukidasi::AutoHideSeconds() const {
    if (!_text || !_text->_fadeAnimation || !_label) return kAutoHideSeconds;
    return std::max<double>(kAutoHideSeconds, SlumTextView::AppearSeconds(_label->characterCount()) + kReadSeconds);
}

std::string TalkFukidasi::text() const {
    return _label ? _label->text : std::string();
}

void TalkFukidasi::Hide() {
    _autoHide.Kill();
    gameObject().SetActive(false);
}

void TalkFukidasi::Show(const std::string& text, bool autoHide, bool large) {
    if (text.empty()) {
        gameObject().SetActive(false);
        return;
    }
    _autoHide.Kill();
    const bool wasActive = gameObject().activeSelf();
    gameObject().SetActive(true);
    Init();
    engine::Vec2 size = _orgSize;
    if (large) size = size * 1.18f;
    transform().sizeDelta = size;
    _view->Show(0.25f);
    if (!_text) {
        if (_label) _label->text = text;
        if (wasActive && _animator) _animator->Play("再表示");
    } else {
        _text->SetText(text);
        if (_isNormal && _label) {
            const float excess = _label->preferredWidth() - _label->gameObject().transform().size().x;
            if (excess > 10) transform().sizeDelta.x = size.x + std::min(excess - 10, kMaxWiden);
        }
        if (wasActive && _animator) _animator->Play("再表示");
    }
    if (autoHide) {
        UIView* view = _view;
        _autoHide = engine::Tweens::DelayedCall(AutoHideSeconds(), [view] { view->Hide(0.25f); })
            .SetId("TalkSet")
            .SetLink(this);
    }
}

void TalkFukidasi::OnDestroy() {
    engine::Tweens::Kill("TalkSet");
}

void TalkFukidasi::OnMessage(std::string_view, const engine::MessageArg&) {
    // "PlaySE" and the other animation events of the balloon's clips have nothing to do here.
}

void TalkFukidasi::Register() {
    engine::RegisterComponent<TalkFukidasi>("TalkFukidasi");
}
