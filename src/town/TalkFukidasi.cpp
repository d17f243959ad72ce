#include "town/TalkFukidasi.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "app/BrinwickSettings.h"
#include "app/LANGUAGE.h"
#include "masterdata/LocalizationData.h"
#include "platform/render/TextChars.h"

#include "platform/Tween.h"
#include "platform/anim/Animation.h"
#include "platform/scenefile/Reflect.h"
#include "platform/ui/Text.h"
#include "text/SlumText.h"
#include "text/SlumTextView.h"
#include "views/UIView.h"

namespace {

bool IsPause(std::uint32_t c) {
    switch (c) {
        case 0x3001: case 0x3002: case 0xFF0C: case 0xFF0E:  // 、。，．
        case 0xFF01: case 0xFF1F: case '!': case '?':        // ！？
        case 0x2026: case 0x2025:                            // …‥
        case 0x300D: case 0x300F: case 0xFF09: case 0x3011:  // 」』）】
        case 0xFF63:                                         // ｣
        case 0x3000: case ' ':                               // spaces
            return true;
        default:
            return false;
    }
}

}  // namespace

std::string TalkFukidasi::BreakAtPauses(const std::string& text, float width,
                                        const std::function<float(std::string_view)>& measure) {
    if (text.empty() || width <= 0 || text.find('\n') != std::string::npos || text.find("<br") != std::string::npos)
        return text;
    // Letters and whole tags ("<color=…>"), which are never cut and take no room of their own.
    struct Unit {
        std::size_t at;
        std::uint32_t cp;  // 0 for a tag
    };
    std::vector<Unit> units;
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == '<') {
            const std::size_t close = text.find('>', i);
            if (close == std::string::npos) return text;
            units.push_back({i, 0});
            i = close + 1;
            continue;
        }
        const std::size_t at = i;
        units.push_back({at, engine::text::DecodeUtf8(text, i)});
    }
    const std::size_t n = units.size();
    std::vector<std::size_t> letters(n + 1, 0);  // letters before each unit: the share counts letters, not tags
    for (std::size_t u = 0; u < n; ++u) letters[u + 1] = letters[u] + (units[u].cp != 0);
    auto offset = [&](std::size_t u) { return u < n ? units[u].at : text.size(); };
    auto piece = [&](std::size_t from, std::size_t to) {
        return std::string_view(text).substr(offset(from), offset(to) - offset(from));
    };
    // The letter a line starting at unit u would begin with (0 when only tags follow).
    auto firstLetter = [&](std::size_t u) {
        while (u < n && units[u].cp == 0) ++u;
        return u < n ? units[u].cp : 0u;
    };
    // Lays the text out line by line: each line that would wrap is cut after the last pause at least
    // `share` of the way along it; answers the text and its number of lines.
    auto layOut = [&](double share) {
        std::string out;
        int lines = 1;
        std::size_t start = 0;
        bool cutting = true;
        while (start < n) {
            if (measure(piece(start, n)) <= width) break;
            std::size_t fits = 1;  // units of the longest start that fits
            while (start + fits < n && measure(piece(start, start + fits + 1)) <= width) ++fits;
            std::size_t cut = 0;
            const double least = static_cast<double>(letters[start + fits] - letters[start]) * share;
            for (std::size_t next = start + fits;
                 cutting && next > start && static_cast<double>(letters[next] - letters[start]) > least; --next)
                if (units[next - 1].cp && IsPause(units[next - 1].cp) && !IsPause(firstLetter(next)) &&
                    !engine::text::IsNoLineStart(firstLetter(next))) {
                    cut = next;
                    break;
                }
            ++lines;
            if (!cut) {
                // No pause late in the line: the label wraps here by width; the rest is counted the same.
                cutting = false;
                start += fits;
                continue;
            }
            out.append(piece(start, cut));
            out += '\n';
            start = cut;
        }
        return std::pair<std::string, int>{out, lines};
    };
    // Cuts never take a line more than the width alone would (a lone word on a last line reads worse
    // than a word split).
    const int most = layOut(2).second;
    for (double share : {0.3, 0.6}) {
        auto [head, lines] = layOut(share);
        if (head.empty() || lines > most) continue;
        // The pieces cut so far, then the rest as written.
        std::size_t kept = 0;
        for (char c : head) kept += c != '\n';
        return head + text.substr(kept);
    }
    return text;
}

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
        if (_label && BrinwickSettings::言語Enum() == LANGUAGE::日本語) {
            // The line as it will read (a row's text is often a reference to its translation).
            const std::string line = SlumText::ConvertTag(LocalizationData::Get(text), _label->font).value_or(text);
            engine::ui::Text* label = _label;
            const std::string broken = BreakAtPauses(line, label->gameObject().transform().size().x,
                                                     [label](std::string_view piece) {
                                                         return label->GetPreferredValues(std::string(piece), 0).x;
                                                     });
            if (broken != line) _text->SetText(broken);
        }
        // The balloon is drawn for two lines: each further line adds its height, the balloon growing
        // upwards with its tail staying by the talker.
        if (_label)
            if (const int lines = _label->lineCount(); lines > kDrawnLines)
                transform().sizeDelta.y = size.y + _label->preferredHeight() / float(lines) * float(lines - kDrawnLines);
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
