#pragma once
// The component on every text label: fetches its text by key, resolves references and tags, applies the
// per-language font settings and the typography of each label font (tight dashes and ellipses, hanging
// quotes, a larger first letter, jittering letters, a highlighter, right-aligned second lines), and can
// let the text appear letter by letter, enabling a button when it is done.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "masterdata/GssKey.h"
#include "masterdata/LocalizationInfo.h"
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Task.h"

namespace engine::ui {
class Text;
}

class SlumTextView : public engine::ComponentT<SlumTextView> {
  public:
    // A LocalizationInfo asset by name ("fonts/Title" → assets/fonts/Title.json), loaded when set.
    struct L10nInfoRef {
        std::string name;
        std::shared_ptr<const LocalizationInfo> info;
    };
    // The label's settings on first use, that per-language settings scale.
    struct OrgValues {
        LocalizationInfo::Original sizes;
        bool enableWordWrapping = true;
    };

    std::string _key;
    GssKey _gssKey;
    bool _isCenter = false;
    bool _fadeAnimation = false;
    float _rattlingSize = 0;
    bool _leftRightLayout = false;
    engine::Color _markerColor{0, 0, 0, 0};
    bool _freeWrapping = false;
    L10nInfoRef _l10nInfo;
    engine::Component* _button = nullptr;
    std::vector<std::string> _parameters;

    // Tween numbers run 1..9999 and wrap; the id of a view's tweens is "SlumTextView" + number.
    static int No;

    SlumTextView() = default;
    // A copy finds its own label and takes a new tween number on first use.
    SlumTextView(const SlumTextView& o);

    void SetKey(std::string key);
    void SetGssKey(std::string sheet, std::string row, std::string column);
    void SetGssKey(GssKey key);
    void SetParameters(std::vector<std::string> param);
    void SetText(const std::string& text);
    std::string GetText();
    float preferredHeight();
    void SetButton(engine::Component* button) { _button = button; }

    void UpdateText(std::optional<std::string> baseText = std::nullopt);
    void Show();
    void Hide();
    // Centres the block on the rendered width, lines kept left-aligned.
    void SetCenter();
    void StopAnimation();
    // Letters are still appearing.
    bool animating();
    // Ends the letter animation as its own end does: every letter shown, the button enabled.
    void ShowAll();
    // Seconds from Show until every letter of a text of `letters` characters is shown.
    static double AppearSeconds(int letters);

    // The tween id of this view (assigns the number on first use).
    const std::string& TweenId();
    engine::ui::Text* label();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnCloned(const engine::CloneMap& map) override;
    std::string_view TypeName() const override { return "SlumTextView"; }

    // Registers the view, its field types and its companion DoodleText for scene files.
    static void Register();

    // --- the text rules, one function each (used by UpdateText; open for tests)
    // "<cspace=-{size}em>run</cspace>" around every run of `mark`.
    static std::string TightenRuns(std::string_view text, std::string_view mark, std::string_view size);
    // Hanging quotes of "Itim" (double) and "Yanolja" (single first, then double).
    static std::string HangQuotes(std::string_view text, bool singleQuotes);
    // Every character outside tags in "<voffset={0}em>{1}</voffset>", alternating +jitter, -jitter and
    // starting over at +jitter after every space.
    static std::string Rattle(std::string_view text, float jitter);
    // "<align=right>" before every occurrence of the second line; "</align>" at the end.
    static std::string RightAlignSecondLines(std::string_view text);
    // A space before every line (inside a leading "<align=right>"), and with `underscores` a "_" after
    // every line not ending in "</align>".
    static std::string PadLines(std::string_view text, bool underscores);
    // "RRGGBBAA".
    static std::string HexRGBA(engine::Color c);
    // The font-specific rewriting of step 4 for a label font.
    static std::string ApplyFontRules(std::string text, std::string_view font, bool isCenter);

  private:
    void FirstUse();
    std::optional<std::string> BuildText(std::optional<std::string> baseText);
    void Highlight(const std::string& source, std::string& text);
    void ApplyCenter(float textWidth);
    void OnChangedLanguage();
    engine::Task Appear();
    void SetCharAlpha(float seconds);

    engine::ui::Text* _textComponent = nullptr;
    engine::Color _textColor = engine::Color::White();
    std::optional<OrgValues> _orgValues;
    int _TweenNo = 0;
    std::string _tweenId;
    float _appearTime = 0;
    std::optional<float> _alphaBeforeHide;
    std::optional<std::size_t> _languageHandler;
};
