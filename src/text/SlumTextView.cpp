/*
 * Turns a key, or a text handed in, into the finished rich text of a UI label and fades its
 * letters in one by one. UpdateText adjusts font and sizes first, then BuildText looks the text
 * up, localizes it, converts tags, fills in parameters and applies font, jitter, alignment and
 * highlighter rules. Show and Hide run the animations, which share one tween id per view so that
 * StopAnimation can end them together. A non-empty charColors list on the label is the sign that
 * letters are still appearing.
 */
#include "text/SlumTextView.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "app/BrinwickEvent.h"
#include "masterdata/LanguageManager.h"
#include "masterdata/LocalizationData.h"
#include "platform/Tween.h"
#include "platform/scenefile/Reflect.h"
#include "platform/ui/Text.h"
#include "state/RecordText.h"
#include "text/DoodleText.h"
#include "text/SlumText.h"

namespace {

// This object name is a working mark: Highlight finds and destroys old copies by it, and BuildText
// pads the text of a view whose object carries it.
constexpr std::string_view kMarkerName = "MarkerText";
constexpr std::string_view kAlignRight = "<align=right>";
constexpr std::string_view kAlignEnd = "</align>";
// Letter i starts to fade at i * 0.02 s and takes 0.5 s, so letter 10 runs from 0.2 s to 0.7 s.
constexpr double kLetterDelay = 0.02;
constexpr double kLetterFade = 0.5;

using RecordText::ReplaceAll;

// The views point into `text`, which must outlive them. There is at least one line, even for empty
// input, and a final newline yields an empty last line.
std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (;;) {
        std::size_t nl = text.find('\n', start);
        lines.push_back(
            text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start));
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    return lines;
}

// Byte count taken from the lead byte. A stray continuation byte counts as 1, so loops that step
// by this length keep moving forward.
std::size_t Utf8Length(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead >> 5) == 0x6) return 2;
    if ((lead >> 4) == 0xE) return 3;
    if ((lead >> 3) == 0x1E) return 4;
    return 1;
}

// Yields U+FFFD when the sequence runs past the end of the text. Example: E3 80 80 gives 0x3 << 12
// with zero low bits, which is 0x3000, the ideographic space.
std::uint32_t DecodeAt(std::string_view s, std::size_t i, std::size_t len) {
    auto b = [&](std::size_t k) { return std::uint32_t(static_cast<unsigned char>(s[i + k])); };
    if (i + len > s.size()) return 0xFFFD;
    switch (len) {
        case 1:
            return b(0);
        case 2:
            return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
        case 3:
            return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
        default:
            return ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
    }
}

// Variation selectors, skin tones and joiners belong to the character before them.
bool Attaches(std::uint32_t cp) {
    // The last range holds the tag characters that spell out regional flag emoji.
    return cp == 0x200D || (cp >= 0xFE00 && cp <= 0xFE0F) || (cp >= 0x1F3FB && cp <= 0x1F3FF) ||
           (cp >= 0xE0020 && cp <= 0xE007F);
}

// The length of a rich-text tag starting at `i` ("<...>" opening with a letter, '/' or '#', on one line),
// or 0 when the '<' is plain text.
std::size_t TagLength(std::string_view s, std::size_t i) {
    // For "<b>" at 0 the '>' is found at k = 2, so the result is 3. In "a < b" a space follows the
    // '<', so it stays plain text.
    if (s[i] != '<' || i + 1 >= s.size()) return 0;
    const char c = s[i + 1];
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '/' || c == '#')) return 0;
    for (std::size_t k = i + 1; k < s.size(); ++k) {
        if (s[k] == '>') return k - i + 1;
        if (s[k] == '<' || s[k] == '\n') return 0;
    }
    return 0;
}

// to_chars ignores the locale, so the decimal separator is a point, as rich-text tags need, and it
// writes the shortest form: 0.05f becomes "0.05".
std::string FormatFloat(float v) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

constexpr std::array<std::string_view, 3> kDoubleQuotes = {"\"", "\u201C", "\u201D"};
constexpr std::array<std::string_view, 3> kSingleQuotes = {"'", "\u2018", "\u2019"};

// Opening, closing and straight forms are added together, so an odd total means that a quote is
// still open.
int CountOf(std::string_view text, const std::array<std::string_view, 3>& quotes) {
    int n = 0;
    for (std::string_view q : quotes)
        for (std::size_t at = text.find(q); at != std::string_view::npos; at = text.find(q, at + q.size()))
            ++n;
    return n;
}

std::string StartingQuote(std::string_view text, const std::array<std::string_view, 3>& quotes) {
    for (std::string_view q : quotes)
        if (text.starts_with(q)) return std::string(q);
    return {};
}

}  // namespace

// Shared by the views and wraps from 9999 back to 1. Zero is skipped because TweenId reads it as
// "no number taken yet".
int SlumTextView::No = 1;

// Settings are copied, run state is not: the label pointer, tween number, language handler and
// stored alpha are left out, so a clone works on its own label and tweens. _orgValues is copied
// because the clone's label may already carry adjusted sizes, and FirstUse would otherwise record
// those as the originals.
SlumTextView::SlumTextView(const SlumTextView& o)
    : ComponentT(o),
      _key(o._key),
      _gssKey(o._gssKey),
      _isCenter(o._isCenter),
      _fadeAnimation(o._fadeAnimation),
      _rattlingSize(o._rattlingSize),
      _leftRightLayout(o._leftRightLayout),
      _markerColor(o._markerColor),
      _freeWrapping(o._freeWrapping),
      _l10nInfo(o._l10nInfo),
      _button(o._button),
      _parameters(o._parameters),
      _orgValues(o._orgValues) {}

// The constructor copied the pointer as it was, still naming the source's button, so it goes
// through the clone map here.
void SlumTextView::OnCloned(const engine::CloneMap& map) {
    _button = map.Map(_button);
}

// ---------------------------------------------------------------- the text rules

std::string SlumTextView::TightenRuns(std::string_view text, std::string_view mark, std::string_view size) {
    std::string out;
    // One tag pair encloses a whole run of marks: "a……b" with size 0.2 becomes
    // "a<cspace=-0.2em>……</cspace>b". `mark` must not be empty, or the loop that extends the run
    // would not end.
    const std::string open = "<cspace=-" + std::string(size) + "em>";
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t at = text.find(mark, i);
        if (at == std::string_view::npos) break;
        out.append(text.substr(i, at - i));
        std::size_t end = at;
        while (text.substr(end, mark.size()) == mark) end += mark.size();
        out += open;
        out.append(text.substr(at, end - at));
        out += "</cspace>";
        i = end;
    }
    out.append(text.substr(std::min(i, text.size())));
    return out;
}

std::string SlumTextView::HangQuotes(std::string_view text, bool singleQuotes) {
    // Applies only to text that begins with a quote. Lines that start inside the open quote get
    // the same quote in a fully transparent colour, so their letters line up behind the opening
    // one. At most one of the two strings is filled, since a text starts with one character.
    const std::string firstDouble = StartingQuote(text, kDoubleQuotes);
    const std::string firstSingle = singleQuotes ? StartingQuote(text, kSingleQuotes) : std::string();
    if (firstDouble.empty() && firstSingle.empty()) return std::string(text);
    const auto lines = SplitLines(text);
    std::string out;
    int doubles = 0, singles = 0;  // counted over the lines before the current one
    for (std::size_t n = 0; n < lines.size(); ++n) {
        std::string_view line = lines[n];
        std::string prefix;
        if (!firstSingle.empty() && singles % 2 == 1)
            prefix = firstSingle;
        else if (!firstDouble.empty() && doubles % 2 == 1)
            prefix = firstDouble;
        if (n) out += '\n';
        if (!prefix.empty()) {
            // The hidden quote now makes the indent, so a space typed for that purpose is dropped.
            if (line.starts_with(' ')) line.remove_prefix(1);
            out += "<color=#0000>" + prefix + "</color>";
        }
        out.append(line);
        // Added after the line is written: a quote opened here indents the next line, not this
        // one.
        doubles += CountOf(lines[n], kDoubleQuotes);
        singles += CountOf(lines[n], kSingleQuotes);
    }
    return out;
}

std::string SlumTextView::Rattle(std::string_view text, float jitter) {
    // Characters are moved up and down in turn. For "ab c" with 0.05, 'a' goes up, 'b' down, the
    // space up, and 'c' up again.
    const std::string up = FormatFloat(jitter), down = FormatFloat(-jitter);
    std::string out;
    out.reserve(text.size() * 6);
    bool positive = true;
    std::size_t i = 0;
    while (i < text.size()) {
        // Tags are copied whole and leave the up/down turn untouched. Wrapping their characters
        // would break them.
        if (std::size_t tag = TagLength(text, i)) {
            out.append(text.substr(i, tag));
            i += tag;
            continue;
        }
        std::size_t len = Utf8Length(static_cast<unsigned char>(text[i]));
        // Holds the base character alone. The loop below lengthens `len` but not this value, which
        // the space test needs later.
        const std::uint32_t cp = DecodeAt(text, i, len);
        // Keep a character's joiners and selectors (and what a joiner joins) in the same wrap.
        for (;;) {
            std::size_t next = i + len;
            if (next >= text.size()) break;
            std::size_t nlen = Utf8Length(static_cast<unsigned char>(text[next]));
            std::uint32_t ncp = DecodeAt(text, next, nlen);
            if (!Attaches(ncp)) break;
            len += nlen;
            // The character after a joiner is taken in without a test, then the loop goes on to
            // its own selectors. Two four-byte emoji with a three-byte joiner between them form
            // one wrap of 11 bytes.
            if (ncp == 0x200D && next + nlen < text.size())
                len += Utf8Length(static_cast<unsigned char>(text[next + nlen]));
        }
        out += "<voffset=";
        out += positive ? up : down;
        out += "em>";
        out.append(text.substr(i, len));
        out += "</voffset>";
        i += len;
        const bool space = cp == ' ' || cp == 0x3000 || cp == '\n';
        // After a space or line break the turn restarts, so the next word begins with a raised
        // letter.
        positive = space ? true : !positive;
    }
    return out;
}

std::string SlumTextView::RightAlignSecondLines(std::string_view text) {
    // "A\nB" becomes "A\n<align=right>B</align>". The closing tag goes at the end of the text, so
    // a third line is right-aligned too. A single line comes back unchanged.
    const auto lines = SplitLines(text);
    if (lines.size() < 2) return std::string(text);
    std::string out = lines[1].empty() ? std::string(text)
                                       : ReplaceAll(std::string(text), lines[1],
                                                    std::string(kAlignRight) + std::string(lines[1]));
    return out + std::string(kAlignEnd);
}

std::string SlumTextView::PadLines(std::string_view text, bool underscores) {
    const auto lines = SplitLines(text);
    std::string out;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        std::string_view line = lines[n];
        if (n) out += '\n';
        // The space goes behind the tag so that the tag stays first on its line.
        if (line.starts_with(kAlignRight)) {
            out += kAlignRight;
            out += ' ';
            out.append(line.substr(kAlignRight.size()));
        } else {
            out += ' ';
            out.append(line);
        }
        // With underscores "a\nb" becomes " a_\n b_". A line that ends in the closing align tag
        // gets none.
        if (underscores && !line.ends_with(kAlignEnd)) out += '_';
    }
    return out;
}

std::string SlumTextView::HexRGBA(engine::Color c) {
    // Clamping keeps each channel to two digits. Example: {1, 0.5, 0, 1} gives FF8000FF, as 127.5
    // rounds up to 128.
    auto byte = [](float v) { return int(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02X%02X%02X%02X", byte(c.r), byte(c.g), byte(c.b), byte(c.a));
    return buf;
}

// Rules hang on the exact font name, and other fonts pass through unchanged. The caller must
// therefore have set the label's final font before this runs.
std::string SlumTextView::ApplyFontRules(std::string text, std::string_view font, bool isCenter) {
    if (font == "しねきゃぷしょん") {
        text = TightenRuns(text, "…", "0.2");
        return ReplaceAll(ReplaceAll(std::move(text), "｢", "「"), "｣", "」");
    }
    if (font == "やさしさゴシック手書き") {
        text = TightenRuns(text, "—", "0.07");
        if (isCenter) text = ReplaceAll(ReplaceAll(std::move(text), "、", "､"), "。", "｡");
        return text;
    }
    if (font == "HennyPenny") {
        text = ReplaceAll(std::move(text), "Leave", "<size=130%>L</size>eave");
        return ReplaceAll(std::move(text), "Scavenge", "<size=130%>S</size>cavenge");
    }
    if (font == "Itim") return HangQuotes(text, false);
    if (font == "Yanolja") return HangQuotes(text, true);
    return text;
}

// ---------------------------------------------------------------- the view

engine::ui::Text* SlumTextView::label() {
    // Cached on first success and null while the object has no Text. FirstUse takes a cached label
    // as proof that it has already run, so it has to come before other uses of label().
    if (!_textComponent) _textComponent = GetComponent<engine::ui::Text>();
    return _textComponent;
}

const std::string& SlumTextView::TweenId() {
    if (_TweenNo == 0) {
        _TweenNo = No;
        No = No >= 9999 ? 1 : No + 1;
        _tweenId = "SlumTextView" + std::to_string(_TweenNo);
    }
    return _tweenId;
}

void SlumTextView::FirstUse() {
    if (_textComponent) return;
    engine::ui::Text* t = label();
    if (!t) return;
    _textColor = t->color;
    // Sizes are recorded before localization changes them. A clone arrives with the values of its
    // source and keeps those.
    if (!_orgValues)
        _orgValues =
            OrgValues{{t->fontSize, t->fontSizeMax, t->characterSpacing, t->lineSpacing, t->enableAutoSizing},
                      t->enableWordWrapping};
    TweenId();
}

void SlumTextView::Awake() {
    FirstUse();
}

void SlumTextView::OnEnable() {
    // The text must be in place before Show, which counts its characters to set up the fade.
    UpdateText();
    Show();
    if (!_languageHandler)
        _languageHandler = Brinwick::Event::OnChangedLanguage.Add([this] { OnChangedLanguage(); });
}

void SlumTextView::OnDisable() {
    // Leaves the label as it was at first use: no tweens, own colour, no pending hide. A view
    // disabled while hidden therefore comes back visible.
    StopAnimation();
    if (engine::ui::Text* t = label()) t->color = _textColor;
    _alphaBeforeHide.reset();
    // The handler captures `this`, so it must not stay registered beyond the enabled time.
    if (_languageHandler) Brinwick::Event::OnChangedLanguage.Remove(*_languageHandler);
    _languageHandler.reset();
}

void SlumTextView::OnChangedLanguage() {
    if (!IsDestroyed()) UpdateText();
}

void SlumTextView::SetKey(std::string key) {
    // The setters rebuild the text without calling Show, so a fade is not restarted.
    _key = std::move(key);
    UpdateText();
}
void SlumTextView::SetGssKey(std::string sheet, std::string row, std::string column) {
    SetGssKey(GssKey(std::move(sheet), std::move(row), std::move(column)));
}
void SlumTextView::SetGssKey(GssKey key) {
    _gssKey = std::move(key);
    UpdateText();
}
void SlumTextView::SetParameters(std::vector<std::string> param) {
    _parameters = std::move(param);
    UpdateText();
}

void SlumTextView::SetText(const std::string& text) {
    UpdateText(text);
    // The button stays off while letters appear; ShowAll turns it on again.
    if (_button) _button->SetEnabled(false);
    Show();
}

std::string SlumTextView::GetText() {
    engine::ui::Text* t = label();
    return t ? t->text : std::string();
}

float SlumTextView::preferredHeight() {
    engine::ui::Text* t = label();
    return t ? t->preferredHeight() : 0;
}

void SlumTextView::UpdateText(std::optional<std::string> baseText) {
    FirstUse();
    engine::ui::Text* t = label();
    if (!t) return;
    t->SetEnabled(true);
    // Set receives the recorded original sizes besides the current label values, which an earlier
    // update may already have changed. The result is written back before BuildText, because tag
    // conversion and font rules read t->font.
    if (_l10nInfo.info && _orgValues) {
        LocalizationInfo::Label l{t->font,       {}, t->fontSize, t->fontSizeMax, t->characterSpacing,
                                  t->lineSpacing};
        _l10nInfo.info->Set(l, _orgValues->sizes);
        t->font = l.font;
        t->fontSize = l.fontSize;
        t->fontSizeMax = l.fontSizeMax;
        t->characterSpacing = l.characterSpacing;
        t->lineSpacing = l.lineSpacing;
    }
    std::string text = BuildText(std::move(baseText)).value_or("");
    // In English the label wraps by itself, so fixed line breaks become spaces. The other branch
    // restores the recorded wrapping, which undoes this after a language change.
    if (_freeWrapping && LanguageManager::ToCode() == "en") {
        std::replace(text.begin(), text.end(), '\n', ' ');
        t->enableWordWrapping = true;
    } else if (_orgValues) {
        t->enableWordWrapping = _orgValues->enableWordWrapping;
    }
    t->text = std::move(text);
    // Must follow the text assignment, since the width is measured from the new text.
    if (_isCenter) ApplyCenter(t->preferredWidth());
}

void SlumTextView::SetCenter() {
    if (engine::ui::Text* t = label()) ApplyCenter(t->layout().size.x);
}

void SlumTextView::ApplyCenter(float textWidth) {
    engine::ui::Text* t = label();
    // The enum runs left, centre, right within each vertical row, so 4 (middle centre) becomes 3
    // (middle left).
    t->alignment = engine::ui::TextAnchor(int(t->alignment) / 3 * 3);  // left, keeping the vertical part
    t->margin = {};
    const float width = t->transform().rect().width;
    // The block is centred by its margin while its lines share a left edge: a width of 300 and
    // text of 200 give a margin of 50. Text that fills the width keeps margin 0.
    if (width > textWidth) t->margin.left = (width - textWidth) / 2;
}

std::optional<std::string> SlumTextView::BuildText(std::optional<std::string> baseText) {
    engine::ui::Text* t = label();
    // Order of precedence: a sheet key that has text, then a non-empty _key, then the argument,
    // then what the label shows now. An argument is thus ignored while either key applies.
    std::optional<std::string> text = baseText ? std::move(baseText) : std::optional<std::string>(t->text);
    // A copy, because this overload of Exists fills in missing parts of the key.
    GssKey key = _gssKey;
    if (SlumText::Exists(key))
        text = SlumText::Get(key);
    else if (!_key.empty())
        text = SlumText::Get(_key);
    if (!text) return std::nullopt;
    // Kept raw for the highlighter copy, which runs the whole chain itself.
    const std::string source = *text;

    std::string out = LocalizationData::Get(*text);
    auto tagged = SlumText::ConvertTag(std::move(out), t->font);
    if (!tagged) return std::nullopt;
    out = std::move(*tagged);
    // Filled in after localization and tag conversion, so parameter values go through neither.
    // They are replaced in index order, so a "{1}" inside parameter 0 is filled by parameter 1.
    for (std::size_t i = 0; i < _parameters.size(); ++i)
        out = ReplaceAll(std::move(out), "{" + std::to_string(i) + "}", _parameters[i]);

    out = ApplyFontRules(std::move(out), t->font, _isCenter);

    if (!_leftRightLayout || out.find(kAlignRight) != std::string::npos) {
        const float jitter = _l10nInfo.info ? _l10nInfo.info->GetRattling(_rattlingSize) : 0.0f;
        // Without a key the label's finished text can come back as input. The test for an existing
        // tag keeps it from being shifted twice.
        if (jitter != 0 && out.find("<voffset=") == std::string::npos) out = Rattle(out, jitter);
    } else {
        out = RightAlignSecondLines(out);
    }

    // Comes last, because it wraps the finished text in the mark.
    Highlight(source, out);
    // The highlighter copy gets the same leading spaces as the marked text under it, so the
    // letters stay in step.
    if (gameObject().name() == kMarkerName) out = PadLines(out, false);
    return out;
}

void SlumTextView::Highlight(const std::string& source, std::string& text) {
    const engine::Color none{0, 0, 0, 0};
    // An existing mark means that the text has been through here before.
    if (_markerColor == none || text.find("<mark=") != std::string::npos) return;
    engine::ui::Text* t = label();
    for (const auto& child : gameObject().children())
        if (child->name() == kMarkerName && !child->IsDestroyed()) engine::GameObject::Destroy(child.get());

    const std::string hex = HexRGBA(_markerColor);
    const engine::Color marker = _markerColor;
    // The clone is made with no marker colour and black letters. Without the first, its own update
    // would highlight again and create a copy of the copy. Both values are then put right on this
    // view, whose label becomes the coloured band beneath the black letters.
    _markerColor = none;
    t->color = {0, 0, 0, 1};
    std::unique_ptr<engine::GameObject> copy = engine::GameObject::CloneDetached(gameObject());
    _markerColor = marker;
    t->color = marker;
    // A copy of a view that had a highlighter holds that one's copy too.
    std::vector<engine::GameObject*> nested;
    for (const auto& child : copy->children())
        if (child->name() == kMarkerName) nested.push_back(child.get());
    for (engine::GameObject* n : nested) engine::GameObject::Destroy(n);
    copy->SetName(std::string(kMarkerName));
    engine::RectTransform& r = copy->transform();
    // Full anchors with zero size and offset stretch the copy over the parent's rectangle.
    r.anchorMin = {0, 0};
    r.anchorMax = {1, 1};
    r.pivot = gameObject().transform().pivot;
    r.anchoredPosition = {0, 0};
    r.sizeDelta = {0, 0};
    r.localRotation = 0;
    r.localScale = {1, 1, 1};
    r.localZ = 0;
    engine::GameObject* child = gameObject().AddChild(std::move(copy));
    // Needs the new object name to be set already, as BuildText decides on padding by it.
    if (auto* view = child->GetComponent<SlumTextView>()) view->UpdateText(source);

    text = "<mark=#" + hex + ">" + PadLines(text, true) + "</mark>";
}

// ---------------------------------------------------------------- appearing and hiding

void SlumTextView::StopAnimation() {
    // Ends the letter fade and a running hide alike. With charColors empty, letters show at the
    // label's own alpha.
    engine::Tweens::Kill(TweenId());
    if (engine::ui::Text* t = label()) t->charColors.clear();
}

void SlumTextView::Show() {
    StopAnimation();
    engine::ui::Text* t = label();
    if (!t) return;
    // Undoes Hide, also when it was broken off halfway.
    if (_alphaBeforeHide) {
        t->color.a = *_alphaBeforeHide;
        _alphaBeforeHide.reset();
    }
    if (!_fadeAnimation || t->text.empty()) return;
    // Letters turn transparent at once, so they do not flash before Appear starts. At least one
    // entry is kept, since an empty list would mean "not animating".
    t->charColors.assign(std::size_t(std::max(1, t->characterCount())), engine::Color{1, 1, 1, 0});
    _appearTime = 0;
    // An inactive view starts no task; OnEnable calls Show again later.
    if (isActiveAndEnabled()) StartTask(Appear());
}

void SlumTextView::SetCharAlpha(float seconds) {
    engine::ui::Text* t = label();
    if (!t) return;
    // At 0.3 s letter 0 has alpha 0.6, letter 5 has (0.3 - 0.1) / 0.5 = 0.4, and letter 15 is just
    // starting at 0.
    for (std::size_t i = 0; i < t->charColors.size(); ++i)
        t->charColors[i].a =
            std::clamp(float((seconds - double(i) * kLetterDelay) / kLetterFade), 0.0f, 1.0f);
}

engine::Task SlumTextView::Appear() {
    co_await engine::NextFrame{};
    engine::ui::Text* t = label();
    // An empty list means that the animation was stopped during the awaited frame.
    if (!t || t->charColors.empty()) co_return;
    const int count = t->characterCount();
    // Counted afresh, as the text may have changed since Show.
    t->charColors.assign(std::size_t(std::max(1, count)), engine::Color{1, 1, 1, 0});
    const double total = count * kLetterDelay + kLetterFade;
    engine::Tweens::To<float>([this] { return _appearTime; },
                              [this](float v) {
                                  _appearTime = v;
                                  SetCharAlpha(v);
                              },
                              float(total), total)
        .SetEase(engine::Ease::Linear)
        .SetId(TweenId())
        .SetLink(this);
    // For 10 letters this fires at 0.4 s while the tween would run to 0.7 s. ShowAll then ends the
    // tween, and the last letters jump to full alpha.
    engine::Tweens::DelayedCall(AppearSeconds(count), [this] { ShowAll(); }).SetId(TweenId()).SetLink(this);
}

double SlumTextView::AppearSeconds(int letters) {
    return letters * kLetterDelay + 0.2;
}

bool SlumTextView::animating() {
    engine::ui::Text* t = label();
    return t && !t->charColors.empty();
}

void SlumTextView::ShowAll() {
    // Makes repeated calls harmless, and keeps the button untouched when no letters are appearing.
    if (!animating()) return;
    if (_button) _button->SetEnabled(true);
    engine::Tweens::Kill(TweenId());
    // The colour stays the label's own (a highlighter's band colour included): only the per-letter
    // alphas go.
    if (engine::ui::Text* l = label()) l->charColors.clear();
}

void SlumTextView::Hide() {
    StopAnimation();
    if (_button) _button->SetEnabled(false);
    engine::ui::Text* t = label();
    if (!t) return;
    // Stored once, so a second Hide during the fade does not take a half-faded alpha for the
    // original.
    if (!_alphaBeforeHide) _alphaBeforeHide = t->color.a;
    engine::Tweens::To<float>([t] { return t->color.a; }, [t](float a) { t->color.a = a; }, 0.0f, 0.25)
        .SetUpdate(true)
        .SetId(TweenId())
        .SetLink(this)
        .OnComplete([t] { t->text.clear(); });
}

// ---------------------------------------------------------------- scene files

void SlumTextView::Register() {
    // Another component may have registered this struct already.
    if (!engine::ComponentRegistry::FindStruct(typeid(GssKey)))
        engine::RegisterStruct<GssKey>("GssKey")
            .Field("sheet", &GssKey::sheet)
            .Field("row", &GssKey::row)
            .Field("column", &GssKey::column)
            .Field("keyColumn", &GssKey::keyColumn);
    engine::RegisterTextValue<L10nInfoRef>(
        "LocalizationInfo",
        [](std::string_view text, L10nInfoRef& out, std::string& error) {
            // Cleared first, so a failed load leaves no old info behind. Empty text is valid and
            // means no localization info.
            out = {};
            if (text.empty()) return true;
            std::string path(text);
            if (!path.ends_with(".json")) path += ".json";
            auto info = LocalizationInfo::Load(path, &error);
            if (!info) return false;
            // Keeps the name as written, without the added ".json", so saving gives back the same
            // text.
            out.name = std::string(text);
            out.info = std::make_shared<const LocalizationInfo>(std::move(*info));
            return true;
        },
        [](const L10nInfoRef& r) { return r.name; });
    // These strings are the field names used in scene files, so renaming one cuts off the values
    // already stored under it.
    engine::RegisterComponent<SlumTextView>("SlumTextView")
        .Field("_key", &SlumTextView::_key)
        .Field("_gssKey", &SlumTextView::_gssKey)
        .Field("_isCenter", &SlumTextView::_isCenter)
        .Field("_fadeAnimation", &SlumTextView::_fadeAnimation)
        .Field("_rattlingSize", &SlumTextView::_rattlingSize)
        .Field("_leftRightLayout", &SlumTextView::_leftRightLayout)
        .Field("_markerColor", &SlumTextView::_markerColor)
        .Field("_freeWrapping", &SlumTextView::_freeWrapping)
        .Field("_l10nInfo", &SlumTextView::_l10nInfo)
        .Field("_button", &SlumTextView::_button)
        .Field("_parameters", &SlumTextView::_parameters);
    DoodleText::Register();
}
