/*
 * Speaks and changes faces for a talker whose faces are child objects. WaitAction selects a face
 * and with it the balloon and animator that later calls to Talk and Stop use, so the face has to
 * be chosen before the line is spoken. Talk shows the text and raises the animator's "Talk" flag,
 * and a delayed call lowers it again.
 */
#include "town/TalkerKolibe.h"

#include <algorithm>

#include "platform/Log.h"
#include "platform/Tween.h"
#include "platform/anim/Animation.h"
#include "platform/scenefile/Reflect.h"
#include "town/TalkFukidasi.h"

namespace {

std::string WithoutEllipses(std::string text) {
    const std::string dots = "…";
    for (auto p = text.find(dots); p != std::string::npos; p = text.find(dots)) text.erase(p, dots.size());
    return text;
}

// Letters, not bytes: the lines are Japanese.
std::size_t Letters(const std::string& text) {
    std::size_t n = 0;
    // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so "あ", three bytes long,
    // counts as one letter.
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

}  // namespace

void TalkerKolibe::Awake() {
    Talker::Awake();
    // WaitAction redirects _fukidasi, so the balloon set in the scene is remembered here for the
    // normal faces.
    _orgFukidasi = _fukidasi;
}

double TalkerKolibe::TalkSeconds(const std::string& text) {
    // 12 letters give 1.2 seconds; 35 would give 3.5 and are cut to 2.
    return std::min(static_cast<double>(Letters(text)) / 10.0, 2.0);
}

void TalkerKolibe::Talk(const std::string& text, bool autoHide, bool) {
    if (_fukidasi) _fukidasi->Show(text, autoHide, false);
    _mouth.Kill(true);
    // A line made only of "…" appears in the balloon, but the mouth stays still.
    if (_animation && !WithoutEllipses(text).empty()) {
        _animation->SetBool("Talk", true);
        // The delayed call keeps the animator that opened the mouth, since WaitAction may have
        // pointed _animation at another face by then.
        engine::Animator* face = _animation;
        _mouth = engine::Tweens::DelayedCall(TalkSeconds(text), [face] { face->SetBool("Talk", false); })
            .SetId(TweenId())
            .SetLink(&face->gameObject());
    }
}

void TalkerKolibe::Stop() {
    if (!gameObject().activeInHierarchy()) return;
    Talker::Stop();
    if (_animation) _animation->SetBool("Talk", false);
}

engine::Task TalkerKolibe::WaitAction(std::string face) {
    static const char* const kNormal[] = {"通常", "笑顔", "大笑顔", "きゃっきゃ", "ぐるぐる目", "記憶なし", "眠り", "ドローン"};
    static const char* const kEhon[] = {"泣く", "絵本", "絵本_笑顔", "絵本_悲しむ"};
    bool normal = false, ehon = false;
    for (const char* f : kNormal) normal = normal || face == f;
    for (const char* f : kEhon) ehon = ehon || face == f;
    if (!normal && !ehon) {
        engine::LogError("TalkerKolibe : face " + face + " is not defined.");
        co_return;
    }
    TalkFukidasi* balloon = ehon ? _ehonFukidasi : _orgFukidasi;
    // Stop reaches only the current balloon, so the old one is hidden before the switch or it
    // would stay on screen.
    if (balloon != _fukidasi && _fukidasi) _fukidasi->Hide();
    _fukidasi = balloon;
    auto& me = gameObject();
    for (int i = 0; i < me.childCount(); ++i) {
        auto* child = me.GetChild(i);
        // The "ドローン" child holds a balloon and is a face too, so it is not skipped like the other
        // balloon carriers.
        if (CarriesBalloon(child) && child->name() != "ドローン") continue;
        if (child->name() == "TapArea") continue;
        const bool on = child->name() == face;
        child->SetActive(on);
        if (on) {
            _animation = child->GetComponent<engine::Animator>();
            if (face == "ドローン")
                if (auto* b = child->Find("コリベふきだし"))
                    if (auto* f = b->GetComponent<TalkFukidasi>()) _fukidasi = f;
        }
    }
    co_return;
}

void TalkerKolibe::Register() {
    engine::RegisterComponent<TalkerKolibe>("TalkerKolibe")
        .Inherit<Talker>()
        .Field("_ehonFukidasi", &TalkerKolibe::_ehonFukidasi);
}
