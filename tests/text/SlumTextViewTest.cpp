/*
 * Checks SlumTextView from its text rules up to a scene built from JSON, using Japanese and
 * English records and a headless driver for frames and time. The static rules come first, as plain
 * string in and string out. The view tests then build a label and its view through MakeView,
 * change them by the view's own calls, and read back the label's text, colour, margin or
 * per-letter colours. Timed effects show only once the driver has been stepped or advanced.
 * Language, time scale and the tween number live outside the single view, so a test that depends
 * on one sets it first. DoodleText is tested on the same kind of label.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/BrinwickEvent.h"
#include "app/BrinwickSettings.h"
#include "fixtures/records/RecordsFixture.h"
#include "platform/Engine.h"
#include "platform/HeadlessDriver.h"
#include "platform/Object.h"
#include "platform/Tween.h"
#include "platform/render/Text.h"
#include "platform/scenefile/Reflect.h"
#include "platform/scenefile/SceneFile.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "text/DoodleText.h"
#include "text/SlumTextView.h"

namespace {

using engine::GameObject;
using engine::ui::Text;

// The offset stays a string, so the expected markup is exact to the character and also pins how
// Rattle prints a number: 0.05, not 0.050000.
std::string V(const char* offset, const char* c) {
    return std::string("<voffset=") + offset + "em>" + c + "</voffset>";
}

// Per-language settings whose jitter is the view's own size in every language of the fixture.
std::shared_ptr<const LocalizationInfo> Jitter(const char* font = "Azedo SDF") {
    LocalizationInfo info;
    // A scale of 1 leaves _rattlingSize as it is, so 0.05 on the view comes out as 0.05em
    // whichever of the three languages is set.
    for (const char* code : {"ja", "en", "ko"})
        info._info.push_back(
            {code, font, std::nullopt,
             std::vector<LocalizationInfo::FloatSet>{{LocalizationInfo::TYPE::RattlingScale, 1}}});
    return std::make_shared<const LocalizationInfo>(std::move(info));
}

// Owns the driver and builds and inspects labels for the tests. The views and labels it hands out
// are plain pointers into objects that hang under root.
class SlumTextViewTest : public RecordsTest {
  protected:
    // The driver brings its own preferences and clock, so it starts after the records' set-up.
    void SetUp() override {
        RecordsTest::SetUp();
        driverPtr = std::make_unique<engine::HeadlessDriver>();
        // Japanese is the starting language here; a test that needs English switches over itself.
        BrinwickSettings::Set言語("日本語");
        DropCaches();
        root = GameObject::Create("Root");
    }
    void TearDown() override { driverPtr.reset(); }

    // A label of `size` under a root, with a view that is added before it wakes.
    SlumTextView* MakeView(const std::string& text, const std::string& font = "Azedo SDF",
                           engine::Vec2 size = {600, 200},
                           const std::function<void(SlumTextView&)>& setup = {}) {
        // Built detached so that nothing wakes yet: text, font and whatever setup changes (keys,
        // marker colour, jitter) are in place before AddChild puts the object under root.
        auto obj = GameObject::CreateDetached("Label");
        obj->transform().sizeDelta = size;
        auto* label = obj->AddComponent<Text>();
        label->text = text;
        label->font = font;
        // At size 40 an offset of 0.05 em is 2 units, the figure the drawn jitter is measured
        // against.
        label->fontSize = 40;
        // Unequal channels and full alpha tell this colour from black, from a marker and from a
        // half-faded label, so tests can see it restored.
        label->color = {0.2f, 0.4f, 0.6f, 1};
        auto* view = obj->AddComponent<SlumTextView>();
        if (setup) setup(*view);
        root->AddChild(std::move(obj));
        return view;
    }
    static Text* LabelOf(SlumTextView* v) { return v->gameObject().GetComponent<Text>(); }
    // Counts live copies directly under the label. A destroyed child may still be listed, and
    // counting it would make one replaced copy look like two.
    static int MarkerChildren(SlumTextView* v) {
        int n = 0;
        for (const auto& c : v->gameObject().children())
            if (c->name() == "MarkerText" && !c->IsDestroyed()) ++n;
        return n;
    }

    // A pointer, because the driver must not be constructed along with the fixture: SetUp makes it
    // and TearDown ends it.
    std::unique_ptr<engine::HeadlessDriver> driverPtr;
    GameObject* root = nullptr;
};

// --- the text rules --------------------------------------------------------------------------------------

TEST_F(SlumTextViewTest, JitterAlternatesAndStartsOverAfterSpaces) {
    // The sign flips from character to character. A space takes the sign whose turn it is and then
    // resets the count: a +, b -, space +, and c is + again instead of -.
    EXPECT_EQ(SlumTextView::Rattle("ab c", 0.05f),
              V("0.05", "a") + V("-0.05", "b") + V("0.05", " ") + V("0.05", "c"));
    // Tags pass through whole; a joined emoji is one character; Japanese characters alternate too.
    EXPECT_EQ(SlumTextView::Rattle("<size=130%>x</size>あい", 0.1f),
              "<size=130%>" + V("0.1", "x") + "</size>" + V("-0.1", "あ") + V("0.1", "い"));
    // The sun is two code points, the sign and its variation selector, but takes a single offset;
    // split in two, the letter after it would get + instead of -.
    EXPECT_EQ(SlumTextView::Rattle("☀️a", 0.1f), V("0.1", "☀️") + V("-0.1", "a"));
    // A "<" that opens no tag is an ordinary character with its own offset, and the two spaces
    // each restart the alternation.
    EXPECT_EQ(SlumTextView::Rattle("a < b", 0.1f),
              V("0.1", "a") + V("-0.1", " ") + V("0.1", "<") + V("-0.1", " ") + V("0.1", "b"));
}

TEST_F(SlumTextViewTest, FontRules) {
    // One row is a font, the centre flag, the input and the expected output. Runs of "…" or "—"
    // are tightened as a whole, so "……" gets one cspace tag. The centre flag swaps "、。" for their
    // half-width forms in one font only. For Itim and Yanolja, a line that starts inside an open
    // quotation gets an invisible quote mark in front, which lines it up with the text after the
    // visible one. The Azedo SDF row shows a font whose text passes unchanged.
    struct Case {
        const char* font;
        bool center;
        const char* in;
        const char* out;
    } cases[] = {
        {"しねきゃぷしょん", false, "え……｢何｣…",
         "え<cspace=-0.2em>……</cspace>「何」<cspace=-0.2em>…</cspace>"},
        {"やさしさゴシック手書き", false, "あ——い、う。", "あ<cspace=-0.07em>——</cspace>い、う。"},
        {"やさしさゴシック手書き", true, "い、う。", "い､う｡"},
        {"HennyPenny", false, "Leave / Scavenge", "<size=130%>L</size>eave / <size=130%>S</size>cavenge"},
        {"Itim", false, "\"Hello\nthere\"", "\"Hello\n<color=#0000>\"</color>there\""},
        // A leading space of a hung line goes; after an even count of quotes nothing hangs.
        {"Itim", false, "\"One\n two\" ok\nthree", "\"One\n<color=#0000>\"</color>two\" ok\nthree"},
        {"Itim", false, "No quote\n\"x", "No quote\n\"x"},
        {"Yanolja", false, "'하나\n둘'", "'하나\n<color=#0000>'</color>둘'"},
        {"Yanolja", false, "\"하나\n둘\"", "\"하나\n<color=#0000>\"</color>둘\""},
        {"Azedo SDF", true, "…、", "…、"},
    };
    // The failure message carries font and input, since the rows share this one expectation.
    for (const auto& c : cases)
        EXPECT_EQ(SlumTextView::ApplyFontRules(c.in, c.font, c.center), c.out) << c.font << " " << c.in;
}

TEST_F(SlumTextViewTest, LinePaddingAndRightAlignment) {
    // Only the line after the feed is wrapped; without a feed the text comes back unchanged.
    EXPECT_EQ(SlumTextView::RightAlignSecondLines("first\nsecond"), "first\n<align=right>second</align>");
    EXPECT_EQ(SlumTextView::RightAlignSecondLines("one line"), "one line");
    // The space goes inside the align tag, directly before the letters. With the flag set, a line
    // also gets a closing "_", except the right-aligned one.
    EXPECT_EQ(SlumTextView::PadLines("ab\n<align=right>cd</align>", true), " ab_\n<align=right> cd</align>");
    EXPECT_EQ(SlumTextView::PadLines("ab\ncd", false), " ab\n cd");
    // Channels are rounded, not cut off: 0.5 * 255 = 127.5 gives 80 and 0.25 * 255 = 63.75 gives
    // 40, where truncating would give 7F and 3F.
    EXPECT_EQ(SlumTextView::HexRGBA({1, 0.5f, 0, 0.25f}), "FF800040");
}

// --- the view ---------------------------------------------------------------------------------------------

TEST_F(SlumTextViewTest, KeysAndTheirFallbacks) {
    // An existing cell wins over the key; a missing cell falls back to the key, then to the label's text.
    auto* cell = MakeView("own", "Azedo SDF", {600, 200}, [](SlumTextView& v) {
        v._gssKey = GssKey("", "スタート", "");
        v._key = "数字";
    });
    EXPECT_EQ(cell->GetText(), "はじめる");
    auto* key = MakeView("own", "Azedo SDF", {600, 200}, [](SlumTextView& v) {
        v._gssKey = GssKey("", "無いキー", "");
        v._key = "スタート";
    });
    EXPECT_EQ(key->GetText(), "はじめる");
    auto* own = MakeView("own text", "Azedo SDF", {600, 200},
                         [](SlumTextView& v) { v._gssKey = GssKey("", "無いキー", ""); });
    EXPECT_EQ(own->GetText(), "own text");
    // A _key that is set but has no entry leaves the view empty. The label's own text is used only
    // when no _key is set, as in the case before.
    auto* missing =
        MakeView("own text", "Azedo SDF", {600, 200}, [](SlumTextView& v) { v._key = "無いキー"; });
    EXPECT_EQ(missing->GetText(), "");

    // The language change reaches enabled views only.
    BrinwickSettings::Set言語("英語");
    // The language has to be set before the event is raised, because the views look their text up
    // again while handling it.
    Brinwick::Event::OnChangedLanguage.Raise();
    EXPECT_EQ(key->GetText(), "Start");
    // Switched off while showing English, this view misses the next event and still says "Start"
    // at the end.
    cell->gameObject().SetActive(false);
    BrinwickSettings::Set言語("日本語");
    Brinwick::Event::OnChangedLanguage.Raise();
    EXPECT_EQ(key->GetText(), "はじめる");
    EXPECT_EQ(cell->GetText(), "Start");
}

TEST_F(SlumTextViewTest, ParametersAndFreeWrapping) {
    auto* v = MakeView("{0} and {1}\nnext", "Azedo SDF", {600, 200},
                       [](SlumTextView& s) { s._freeWrapping = true; });
    // Wrapping starts switched off, so the last check can only pass if the view itself turned it
    // on.
    LabelOf(v)->enableWordWrapping = false;
    v->SetParameters({"A", "B"});
    EXPECT_EQ(v->GetText(), "A and B\nnext");  // Japanese keeps its line feeds

    BrinwickSettings::Set言語("英語");
    // In English a free-wrapping view turns the line feed into a space and lets the label wrap by
    // width instead.
    v->SetText("one\ntwo");
    EXPECT_EQ(v->GetText(), "one two");
    EXPECT_TRUE(LabelOf(v)->enableWordWrapping);
}

TEST_F(SlumTextViewTest, TweenNumbersWrapAfter9999) {
    // No is a static counter holding the next number to give out. The first view takes 9999, the
    // second gets 1 instead of 10000, and 2 is left waiting.
    SlumTextView::No = 9999;
    auto* a = MakeView("a");
    auto* b = MakeView("b");
    EXPECT_EQ(a->TweenId(), "SlumTextView9999");
    EXPECT_EQ(b->TweenId(), "SlumTextView1");
    EXPECT_EQ(SlumTextView::No, 2);
}

TEST_F(SlumTextViewTest, JitterOffsetsMoveTheLetters) {
    auto* v = MakeView("ab c", "Azedo SDF", {600, 200}, [](SlumTextView& s) {
        s._l10nInfo.info = Jitter();
        s._rattlingSize = 0.05f;
    });
    EXPECT_EQ(v->GetText(), V("0.05", "a") + V("-0.05", "b") + V("0.05", " ") + V("0.05", "c"));
    // Updating again does not wrap twice.
    v->UpdateText();
    EXPECT_EQ(v->GetText(), V("0.05", "a") + V("-0.05", "b") + V("0.05", " ") + V("0.05", "c"));

    // Drawn, "a" and "c" sit 0.1 em (4 units at size 40) higher than "b".
    const engine::TextLayout* layout = LabelOf(v)->textLayout();
    // The layout's text has the voffset tags taken out, so a glyph's charIndex counts the four
    // characters of "ab c".
    ASSERT_NE(layout, nullptr);
    ASSERT_EQ(layout->text, "ab c");
    std::vector<float> base(4, 0);
    // The lower edge of each glyph, with y running downwards: a raised letter has the smaller
    // value. The space at index 2 is not compared.
    for (const auto& g : layout->glyphs) base[g.charIndex] = g.rect.y + g.rect.height;
    // The same words in the same font and size without tags give the unshifted edges to subtract
    // from.
    auto plain = engine::TextSystem::Shared().Layout("ab c", {.font = "Azedo SDF", .size = 40});
    std::vector<float> flat(4, 0);
    for (const auto& g : plain->glyphs) flat[g.charIndex] = g.rect.y + g.rect.height;
    // 0.05 em * 40 = 2 units up for "a" and "c", 2 down for "b". The tolerance of 0.6 is too small
    // to hide a wrong sign.
    EXPECT_NEAR(flat[0] - base[0], 2, 0.6);
    EXPECT_NEAR(flat[1] - base[1], -2, 0.6);
    EXPECT_NEAR(flat[3] - base[3], 2, 0.6);

    // Without localization info, or with text already offset, nothing is added.
    auto* none = MakeView("ab", "Azedo SDF", {600, 200}, [](SlumTextView& s) { s._rattlingSize = 0.05f; });
    EXPECT_EQ(none->GetText(), "ab");
    // The right-aligned layout replaces the jitter unless the text is aligned already.
    auto* lr = MakeView("one\ntwo", "Azedo SDF", {600, 200}, [](SlumTextView& s) {
        s._l10nInfo.info = Jitter();
        s._rattlingSize = 0.05f;
        s._leftRightLayout = true;
    });
    EXPECT_EQ(lr->GetText(), "one\n<align=right>two</align>");
}

TEST_F(SlumTextViewTest, HighlighterKeepsOneBlackCopyOnTop) {
    auto* v = MakeView("", "Azedo SDF", {600, 200}, [](SlumTextView& s) {
        s._key = "スタート";
        s._markerColor = {1, 0.8f, 0, 0.5f};
    });
    // 0.8 * 255 = 204 is CC, and an alpha of 0.5 rounds to 80. The space in front and the "_"
    // behind make the band reach past the word on both sides.
    EXPECT_EQ(v->GetText(), "<mark=#FFCC0080> はじめる_</mark>");
    // The label's letters take the marker's colour, which is what makes them vanish in the band.
    EXPECT_EQ(LabelOf(v)->color, (engine::Color{1, 0.8f, 0, 0.5f}));
    ASSERT_EQ(MarkerChildren(v), 1);

    // Repeated updates must replace or reuse the copy; one that simply added another would stack
    // black letters with each call.
    v->UpdateText();
    v->UpdateText();
    driverPtr->Step();
    ASSERT_EQ(MarkerChildren(v), 1);
    ASSERT_EQ(v->gameObject().childCount(), 1);
    GameObject* copy = v->gameObject().Find("MarkerText");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->childCount(), 0);  // no copy of a copy
    auto* copyLabel = copy->GetComponent<Text>();
    // The copy keeps the leading space, so its letters sit exactly over the label's, but drops the
    // "_", which would otherwise show in black.
    EXPECT_EQ(copyLabel->text, " はじめる");
    EXPECT_EQ(copyLabel->color, engine::Color::Black());
    // The copy carries a view of its own. Its clear marker colour stops that view from drawing a
    // band or making a further copy.
    EXPECT_EQ(copy->GetComponent<SlumTextView>()->_markerColor, engine::Color::Clear());
    const engine::RectTransform& r = copy->transform();
    // Anchors at opposite corners with no size of its own stretch the copy over the whole label,
    // so it follows when the label's box changes.
    EXPECT_EQ(r.anchorMin, (engine::Vec2{0, 0}));
    EXPECT_EQ(r.anchorMax, (engine::Vec2{1, 1}));
    EXPECT_EQ(r.sizeDelta, (engine::Vec2{0, 0}));
    EXPECT_EQ(copy->transform().size(), v->transform().size());

    // Text given directly reaches the copy too; the band holds the letters' places line by line.
    v->_key.clear();
    v->SetText("上\n下");
    driverPtr->Step();
    ASSERT_EQ(MarkerChildren(v), 1);
    EXPECT_EQ(v->GetText(), "<mark=#FFCC0080> 上_\n 下_</mark>");
    EXPECT_EQ(v->gameObject().Find("MarkerText")->GetComponent<Text>()->text, " 上\n 下");
}

TEST_F(SlumTextViewTest, CentreKeepsLinesLeftAligned) {
    auto* v = MakeView("", "Azedo SDF", {600, 200}, [](SlumTextView& s) { s._isCenter = true; });
    // Set after the view woke but before SetText, which reads the centring and switches the label
    // to left alignment.
    LabelOf(v)->alignment = engine::ui::TextAnchor::MiddleCenter;
    v->SetText("short");
    Text* t = LabelOf(v);
    EXPECT_EQ(t->alignment, engine::ui::TextAnchor::MiddleLeft);
    const float width = t->preferredWidth();
    // The block is centred by its margin, not by alignment: a text 100 wide in the 600 box would
    // start at (600 - 100) / 2 = 250.
    EXPECT_NEAR(t->margin.left, (600 - width) / 2, 0.01);
    // Wider than the box: no margin.
    v->SetText(std::string(80, 'W'));
    // Eighty letters pass 600 units once each is wider than 7.5; the formula would then go
    // negative, so the margin stays at 0.
    EXPECT_EQ(t->margin.left, 0);
}

TEST_F(SlumTextViewTest, LettersAppearOneByOneThenTheButtonWakes) {
    GameObject* buttonObj = GameObject::Create("Next", root);
    auto* button = buttonObj->AddComponent<engine::ui::Button>();
    auto* v = MakeView("", "Azedo SDF", {600, 200}, [&](SlumTextView& s) {
        s._fadeAnimation = true;
        s._button = button;
    });
    v->SetText("abcdefghij");  // 10 characters: the button wakes after 0.4 s
    EXPECT_FALSE(button->enabled());
    Text* t = LabelOf(v);
    // One colour per character while the fade runs, transparent at the start. An empty list means
    // that no letter is overridden.
    ASSERT_EQ(t->charColors.size(), 10u);
    for (const auto& c : t->charColors) EXPECT_EQ(c.a, 0);

    // The frame length is fixed first, so that three steps amount to exactly the frames counted
    // below.
    driverPtr->SetFrameSeconds(0.05);
    driverPtr->Step(3);  // the waited frame, the tween's first frame, then 0.05 s of fading
    EXPECT_GT(t->charColors[0].a, 0);
    EXPECT_LT(t->charColors[0].a, 1);
    EXPECT_GT(t->charColors[0].a, t->charColors[1].a);
    EXPECT_EQ(t->charColors[9].a, 0);
    EXPECT_FALSE(button->enabled());

    // With the 0.05 s already faded this makes 0.5 s, past the 0.4 s that ten characters need.
    driverPtr->Advance(0.45);
    EXPECT_TRUE(button->enabled());
    EXPECT_TRUE(t->charColors.empty());  // everything fully visible
    EXPECT_FALSE(engine::Tweens::IsTweening(v->TweenId()));
    EXPECT_EQ(t->color, (engine::Color{0.2f, 0.4f, 0.6f, 1}));
}

TEST_F(SlumTextViewTest, HideFadesOnRealTimeAndClears) {
    auto* v = MakeView("visible");
    GameObject* buttonObj = GameObject::Create("Next", root);
    auto* button = buttonObj->AddComponent<engine::ui::Button>();
    v->SetButton(button);
    // Game time stands still, so the fade can only progress if it runs on real time.
    engine::Time::SetTimeScale(0);
    v->Hide();
    EXPECT_FALSE(button->enabled());
    driverPtr->Advance(0.15);
    EXPECT_GT(LabelOf(v)->color.a, 0);
    EXPECT_LT(LabelOf(v)->color.a, 1);
    // 0.35 s in total: the fade is over, and only now is the text emptied too.
    driverPtr->Advance(0.2);
    EXPECT_EQ(LabelOf(v)->color.a, 0);
    EXPECT_EQ(v->GetText(), "");
    // The time scale is static and would stay at 0 for whatever runs next.
    engine::Time::SetTimeScale(1);
    // Shown again, the text is visible.
    v->SetText("again");
    EXPECT_EQ(LabelOf(v)->color.a, 1);
}

TEST_F(SlumTextViewTest, DisablingStopsTheAnimationAndRestoresTheColour) {
    auto* v = MakeView("", "Azedo SDF", {600, 200}, [](SlumTextView& s) { s._fadeAnimation = true; });
    v->SetText("abc");
    driverPtr->Step(2);
    EXPECT_TRUE(engine::Tweens::IsTweening(v->TweenId()));
    // A colour changed during the animation shows that disabling puts the original back and does
    // not merely leave the label alone.
    LabelOf(v)->color = engine::Color::Black();
    v->SetEnabled(false);
    EXPECT_FALSE(engine::Tweens::IsTweening(v->TweenId()));
    EXPECT_TRUE(LabelOf(v)->charColors.empty());
    EXPECT_EQ(LabelOf(v)->color, (engine::Color{0.2f, 0.4f, 0.6f, 1}));
}

// --- the doodle
// ---------------------------------------------------------------------------------------------

TEST_F(SlumTextViewTest, DoodleRedrawsOnItsFramesAndRepeats) {
    auto* v = MakeView("doodle");
    auto* d = v->gameObject().AddComponent<DoodleText>();
    d->DoodleMaxOffset = {3, 2, 0, 0};
    d->DoodleFrameTime = 0.1f;
    d->DoodleFrameCount = 3;
    // Time divided by the frame time, cut to a whole number and taken modulo the count: 0.35 / 0.1
    // gives 3, and 3 % 3 is drawing 0.
    EXPECT_EQ(d->FrameAt(0.05), 0);
    EXPECT_EQ(d->FrameAt(0.15), 1);
    EXPECT_EQ(d->FrameAt(0.35), 0);  // three drawings, then the first again

    bool moved = false;
    for (int i = 0; i < 6; ++i) {
        engine::Vec2 o = d->Offset(i, 1);
        EXPECT_LE(std::abs(o.x), 3);
        EXPECT_LE(std::abs(o.y), 2);
        // One letter that differs between drawings 0 and 1 is enough; single letters may happen to
        // land on the same spot.
        moved = moved || o != d->Offset(i, 0);
        // The same letter and drawing give the same offset again, without which the cycle could
        // not repeat.
        EXPECT_EQ(o, d->Offset(i, 1));
    }
    EXPECT_TRUE(moved);

    driverPtr->SetFrameSeconds(0.02);
    driverPtr->Step(2);
    Text* t = LabelOf(v);
    ASSERT_EQ(t->charOffsets.size(), 6u);
    EXPECT_TRUE(DoodleText::GlobalOn());
    // The switch takes effect with the next frame, which also removes the per-letter offsets so
    // that the letters return to their places.
    d->DoodleOn = false;
    driverPtr->Step();
    EXPECT_FALSE(DoodleText::GlobalOn());
    EXPECT_TRUE(t->charOffsets.empty());
}

}  // namespace

namespace {

TEST_F(SlumTextViewTest, ViewsComeFromSceneFiles) {
    // Both registrations come before the build, because the JSON names its components by type
    // string.
    engine::RegisterEngineComponents();
    SlumTextView::Register();
    std::vector<std::unique_ptr<GameObject>> roots;
    std::string error;
    ASSERT_TRUE(engine::BuildSceneFromText(R"({"roots": [{"name": "Panel", "children": [
        {"name": "Next", "components": [{"type": "Button"}]},
        {"name": "Label", "components": [
            {"type": "Text", "text": "x", "font": "Itim"},
            {"type": "SlumTextView", "_gssKey": {"row": "スタート"}, "_markerColor": "#FFCC0080", "_button": "../Next",
             "_parameters": ["a"], "_rattlingSize": 0.03},
            {"type": "DoodleText", "DoodleMaxOffset": {"x": 3, "y": 1}, "DoodleFrameCount": 5}]}]}]})",
                                           "view.json", roots, error))
        << error;
    // The panel moves from the vector to root, leaving an empty pointer behind in roots[0].
    GameObject* panel = root->AddChild(std::move(roots[0]));
    auto* view = panel->Find("Label")->GetComponent<SlumTextView>();
    ASSERT_NE(view, nullptr);
    // The path "../Next" goes up from the label to its sibling and is resolved to that object's
    // Button.
    EXPECT_EQ(view->_button, panel->Find("Next")->GetComponent<engine::ui::Button>());
    EXPECT_EQ(view->_gssKey.row, "スタート");
    // The record's text replaces the label's "x". _rattlingSize adds no offsets because no
    // localization info is given, and the parameter has no placeholder to fill.
    EXPECT_EQ(view->GetText(), "<mark=#FFCC0080> はじめる_</mark>");
    auto* doodle = panel->Find("Label")->GetComponent<DoodleText>();
    // Components left out of the JSON, here the last two, are 0.
    EXPECT_EQ(doodle->DoodleMaxOffset, (DoodleText::Vector4{3, 1, 0, 0}));
    EXPECT_EQ(doodle->DoodleFrameCount, 5);

    // A localization asset that is not there is an error naming it.
    roots.clear();
    EXPECT_FALSE(engine::BuildSceneFromText(
        R"({"roots": [{"name": "L", "components": [{"type": "Text"}, {"type": "SlumTextView", "_l10nInfo": "fonts/NoSuch"}]}]})",
        "bad.json", roots, error));
    EXPECT_NE(error.find("NoSuch"), std::string::npos) << error;
}

}  // namespace
