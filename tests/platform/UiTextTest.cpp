// Text labels (layout caching, placement, sizes for layouts), text inputs and screen capture.
#include "UiTestSupport.h"

#include <filesystem>
#include <set>

#include "platform/render/Png.h"
#include "platform/render/Text.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Layout.h"
#include "platform/ui/ScreenCapture.h"
#include "platform/ui/Text.h"

using namespace uitest;

namespace {

// Ten units per byte, lines of 20, wrapping at the box width; remembers what it was asked to draw.
class GridTextEngine : public TextEngine {
public:
    struct Drawn {
        Affine2 transform;
        LabelDrawOptions options;
    };
    // Static because the engine object itself is handed over to SetTextEngine; tests can read the
    // draws without keeping a pointer to it.
    static std::vector<Drawn>& Draws() {
        static std::vector<Drawn> d;
        return d;
    }
    LabelLayout Layout(std::string_view text, const LabelStyle& style, Vec2 box) override {
        // At least one character fits on a line, so a box narrower than 10 does not lead to a
        // division by zero below. Without wrapping, or with no width, the limit is so large that a
        // text stays on one line.
        int perLine = style.wrap && box.x > 0 ? std::max(1, int(box.x / 10)) : 1 << 30;
        int n = int(text.size());
        // Rounds up: 25 characters at 20 per line give (25 + 19) / 20 = 2 lines, and 70 give 4. An
        // empty text has no lines and so no height.
        int lines = n == 0 ? 0 : (n + perLine - 1) / perLine;
        LabelLayout l;
        // The width is that of the fullest line, so 25 wrapped characters report 200 here, not
        // 250.
        l.size = {float(std::min(n, perLine) * 10), float(lines * 20)};
        l.characterCount = n;
        l.lineCount = lines;
        return l;
    }
    void Draw(RenderDevice&, const LabelLayout&, const Affine2& t, const LabelDrawOptions& o) override {
        Draws().push_back({t, o});
    }
};

class UiText : public UiTest {
protected:
    // The base fixture has already installed the UI when this runs. Draws and the layout count are
    // static or global and would carry over from an earlier test, so both start again from zero.
    UiText() {
        SetTextEngine(std::make_unique<GridTextEngine>());
        GridTextEngine::Draws().clear();
        ResetTextLayoutCount();
    }
    // Takes the grid engine out again, as the engine is set globally and would otherwise serve
    // later tests that expect real fonts.
    ~UiText() override { SetTextEngine(nullptr); }

    Text* MakeLabel(GameObject* parent, const std::string& name, Vec2 centre, Vec2 size, std::string text) {
        GameObject* g = GameObject::Create(name, parent);
        g->transform().sizeDelta = size;
        // Unlike MakeImage this does not look up the parent's centre, so the point is right only
        // under a parent centred on the screen.
        g->transform().anchoredPosition = centre - Vec2{960, 540};
        auto* t = g->AddComponent<Text>();
        t->text = std::move(text);
        return t;
    }
};

}  // namespace

TEST_F(UiText, LayoutIsCachedUntilTextStyleOrWidthChange) {
    GameObject* c = MakeCanvas("Canvas");
    Text* label = MakeLabel(c, "Label", {500, 500}, {200, 100}, "hello");
    driver.Step(3);
    EXPECT_EQ(TextLayoutCount(), 1);
    // Every frame draws the label, but only the first one lays it out.
    EXPECT_EQ(GridTextEngine::Draws().size(), 3u);

    label->color = {1, 0, 0, 1};  // a tint, not a new layout
    driver.Step();
    EXPECT_EQ(TextLayoutCount(), 1);
    EXPECT_EQ(GridTextEngine::Draws().back().options.tint, (Color{1, 0, 0, 1}));

    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    // The changes pile up on one label instead of starting afresh, so the width is changed while
    // wrapping is still on.
    const Change changes[] = {
        {"text", [&] { label->text = "hello world"; }},
        {"font", [&] { label->font = "Itim"; }},
        {"size", [&] { label->fontSize = 40; }},
        {"width", [&] { label->transform().sizeDelta = {300, 100}; }},
        {"wrapping", [&] { label->enableWordWrapping = false; }},
        {"spacing", [&] { label->characterSpacing = 0.1f; }},
    };
    int expected = 1;
    for (const auto& ch : changes) {
        ch.apply();
        driver.Step(2);
        // Two frames follow each change, yet the count may rise by one only: the first frame lays
        // out again and the second must find the result in the cache.
        EXPECT_EQ(TextLayoutCount(), ++expected) << ch.what;
    }
}

TEST_F(UiText, LabelsDrawFromTheirBoxAndReportTheirSizeToLayouts) {
    GameObject* c = MakeCanvas("Canvas");
    Text* label = MakeLabel(c, "Label", {500, 500}, {200, 100}, "abcdefghijklmnopqrstuvwxy");  // 25 chars
    driver.Step();
    // The box's top left: x 400, screen y 550 (design 530).
    Vec2 origin = GridTextEngine::Draws().back().transform.Apply({0, 0});
    EXPECT_NEAR(origin.x, 400, 1e-3);
    // The device's y runs down from the top of the screen, so 1080 - 550 = 530.
    EXPECT_NEAR(origin.y, 530, 1e-3);
    // y down in the layout is y down on the device.
    EXPECT_NEAR(GridTextEngine::Draws().back().transform.Apply({0, 20}).y, 550, 1e-3);
    EXPECT_EQ(label->lineCount(), 2);  // 20 per line at 200 wide
    // The preferred width is that of the unwrapped text, 25 * 10, and may exceed the box's 200.
    // The preferred height is that of the text wrapped at the current width, 2 lines of 20.
    EXPECT_NEAR(label->preferredWidth(), 250, 1e-3);
    EXPECT_NEAR(label->preferredHeight(), 40, 1e-3);

    // Middle alignment centres the block vertically in the box.
    label->alignment = TextAnchor::MiddleLeft;
    driver.Step();
    // The block is 40 high in a box of 100, so it starts 30 lower, at 560. The alignment shows up
    // in the transform handed to the engine.
    EXPECT_NEAR(GridTextEngine::Draws().back().transform.Apply({0, 0}).y, 530 + (100 - 40) / 2.0f, 1e-3);

    // A fitter grows the label's height with the wrapped text.
    auto* fit = label->gameObject().AddComponent<ContentSizeFitter>();
    fit->verticalFit = FitMode::PreferredSize;
    label->text = std::string(70, 'x');  // 4 lines
    driver.Step();
    EXPECT_NEAR(label->transform().size().y, 80, 1e-3);

    // Letter-by-letter appearing and per-character colours reach the engine.
    label->maxVisibleCharacters = 3;
    label->charColors = {Color{1, 0, 0, 1}};
    driver.Step();
    EXPECT_EQ(GridTextEngine::Draws().back().options.visibleCharacters, 3);
    EXPECT_EQ(GridTextEngine::Draws().back().options.charColors.size(), 1u);
}

TEST_F(UiText, TextInputTypesPastesAndEndsEditing) {
    GameObject* c = MakeCanvas("Canvas");
    GameObject* field = MakeImage(c, "Field", {960, 540}, {400, 60});
    Text* label = MakeLabel(field, "Text", {960, 540}, {380, 50}, "");
    // Puts the label in the middle of the field whatever offset MakeLabel worked out.
    label->transform().anchoredPosition = {};
    Text* hint = MakeLabel(field, "Placeholder", {960, 540}, {380, 50}, "Enter a code");
    hint->transform().anchoredPosition = {};
    auto* input = field->AddComponent<InputField>();
    input->textComponent = label;
    input->placeholder = hint;
    // The limit counts characters, not bytes: two letters and six Japanese characters fill it,
    // although they take 20 bytes in UTF-8.
    input->characterLimit = 8;
    std::vector<std::string> ended;
    input->onEndEdit.Add([&](const std::string& s) { ended.push_back(s); });
    MakeImage(c, "Elsewhere", {200, 200});
    driver.Step();
    EXPECT_TRUE(hint->enabled());

    // Typing before focus goes nowhere.
    device->PushEvent(InputEvent::Text("zz"));
    driver.Step();
    EXPECT_EQ(input->text(), "");

    // -1 means that no caret is shown.
    EXPECT_EQ(label->caretIndex, -1);
    ASSERT_TRUE(driver.Tap("Canvas/Field"));
    EXPECT_TRUE(input->isFocused());
    EXPECT_TRUE(device->TextInputActive());
    // The caret blinks on unscaled time while focused.
    std::set<int> seen;
    // Sixty frames are long enough to see both halves of the blink. The set keeps each caret value
    // once: -1 while hidden and 0 while shown, since the text is still empty.
    for (int i = 0; i < 60; ++i) {
        driver.Step();
        seen.insert(label->caretIndex);
    }
    EXPECT_EQ(seen, (std::set<int>{-1, 0}));
    device->PushEvent(InputEvent::Text("ab"));
    InputEvent paste;
    paste.type = InputEventType::Paste;
    paste.text = "こん\nにちは世界";  // the line break is dropped, the rest cut at the limit
    device->PushEvent(paste);
    driver.Step();
    EXPECT_EQ(input->text(), "abこんにちは世");
    EXPECT_EQ(label->text, "abこんにちは世");
    EXPECT_FALSE(hint->enabled());

    // The three events are handled in one frame and in this order: the last character goes, the
    // caret steps back before は, and the X lands between ち and は.
    device->PushEvent(InputEvent::KeyPress(InputEventType::KeyDown, Key::Backspace));
    device->PushEvent(InputEvent::KeyPress(InputEventType::KeyDown, Key::Left));
    device->PushEvent(InputEvent::Text("X"));
    driver.Step();
    EXPECT_EQ(input->text(), "abこんにちXは");

    // Escape while editing ends the edit instead of being the back key.
    int backs = 0;
    UiSystem::onBackKey().Add([&] { ++backs; });
    device->PushEvent(InputEvent::KeyPress(InputEventType::KeyDown, Key::Escape));
    driver.Step();
    EXPECT_EQ(backs, 0);
    EXPECT_FALSE(input->isFocused());
    EXPECT_FALSE(device->TextInputActive());
    EXPECT_EQ(ended, (std::vector<std::string>{"abこんにちXは"}));
    EXPECT_EQ(label->caretIndex, -1);

    // A tap elsewhere also ends it.
    ASSERT_TRUE(driver.Tap("Canvas/Field"));
    ASSERT_TRUE(driver.Tap("Canvas/Elsewhere"));
    EXPECT_FALSE(input->isFocused());
    // The second edit changed nothing, yet its end is reported as well.
    EXPECT_EQ(ended.size(), 2u);
    // The handler refers to a local counter and the event is global, so it must be removed before
    // the test returns.
    UiSystem::onBackKey().Clear();
}

TEST_F(UiText, CaptureGoesThroughTheDevice) {
    GameObject* c = MakeCanvas("Canvas");
    MakeImage(c, "Box", {960, 540});
    driver.Step();
    engine::Image whole = ScreenCapture::CaptureScreenshot();
    EXPECT_EQ(whole.Width(), 1920);
    EXPECT_EQ(whole.Height(), 1080);
    engine::Image part = ScreenCapture::CaptureScreenshot(Rect{100, 0, 300, 200});
    EXPECT_EQ(part.Width(), 300);
    EXPECT_EQ(part.Height(), 200);
    auto tex = ScreenCapture::CaptureScreenshotAsTexture(Rect{0, 0, 640, 360});
    ASSERT_TRUE(tex);
    EXPECT_EQ(tex->Width(), 640);
    auto path = std::filesystem::temp_directory_path() / "slumride_ui_capture_test.png";
    std::string err;
    // A failure returns false and leaves its reason in err, which is why the message is passed on
    // here and checked for the bad path below.
    ASSERT_TRUE(ScreenCapture::CaptureScreenshotToFile(path.string(), Rect{0, 0, 64, 32}, &err)) << err;
    EXPECT_TRUE(std::filesystem::exists(path));
    std::filesystem::remove(path);
    EXPECT_FALSE(ScreenCapture::CaptureScreenshotToFile("/nonexistent-dir/x.png", std::nullopt, &err));
    EXPECT_FALSE(err.empty());
}

TEST_F(UiTest, LabelsUseTheRealFontsOnTheHeadlessDevice) {
    GameObject* c = MakeCanvas("Canvas");
    GameObject* g = GameObject::Create("Label", c);
    g->transform().sizeDelta = {300, 200};
    auto* label = g->AddComponent<Text>();
    label->fontSize = 40;
    label->text = "Deru";
    driver.Step();
    float shortWidth = label->preferredWidth();
    EXPECT_GT(shortWidth, 40);
    label->text = "Deru Deru Deru Deru Deru";
    // No frame is run after the text changes, so the width must be worked out when it is asked
    // for. Five words with four spaces between them are more than four times as wide as one.
    EXPECT_GT(label->preferredWidth(), shortWidth * 4);
    EXPECT_GE(label->lineCount(), 2);  // wraps at 300
    ASSERT_NE(label->textLayout(), nullptr);
    // Drawing submits glyph quads.
    UiSystem::Render();
    device->Present();  // flushes the last batch into the counts
    // The text has 5 * 4 = 20 letters without its spaces, and each quad is two triangles.
    EXPECT_GE(device->Stats().triangles, 2 * 20);
    // Shrink to fit: a long text in a small box takes a smaller size.
    label->enableAutoSizing = true;
    label->fontSizeMin = 10;
    label->fontSizeMax = 80;
    label->text = "やさしいスラムの町で、少年はコリベと自転車に乗って走る。";
    driver.Step();
    EXPECT_LT(label->effectiveFontSize(), 80);
    EXPECT_GE(label->effectiveFontSize(), 10);
    // The half unit above the box height of 200 allows for rounding in the fitted size.
    EXPECT_LE(label->layout().size.y, 200.5f);
}

// Every alignment places each line in the label's box, wrapped or not; an unwrapped line too long
// for the box overflows on the side away from its alignment.
TEST_F(UiTest, AlignmentPlacesLinesInTheBoxWithAndWithoutWrapping) {
    GameObject* c = MakeCanvas("Canvas");
    GameObject* g = GameObject::Create("Label", c);
    const float width = 400;
    g->transform().sizeDelta = {width, 300};
    auto* label = g->AddComponent<Text>();
    label->fontSize = 32;
    for (const char* text : {"Deru\nKolibe rides", "Kolibe rides a bicycle through the slum town"})
        for (bool wrap : {true, false})
            for (int a = 0; a < 9; ++a) {
                label->text = text;
                label->enableWordWrapping = wrap;
                // The nine anchors run row by row, so the remainder by 3 is the column (left,
                // centre, right), and only the column matters for a line's left edge.
                label->alignment = TextAnchor(a);
                driver.Step();
                // Fetched again after each frame, because a change of text or wrapping may have
                // replaced the layout.
                const TextLayout* l = label->textLayout();
                ASSERT_NE(l, nullptr);
                for (const auto& line : l->lines) {
                    // For a line of 500 in the box of 400 the results are 0, -50 and -100: a
                    // left-aligned line runs out on the right, a centred one on both sides and a
                    // right-aligned one on the left.
                    const float expected = a % 3 == 0 ? 0 : a % 3 == 1 ? (width - line.width) / 2 : width - line.width;
                    EXPECT_NEAR(line.left, expected, 0.01f) << text << " wrap " << wrap << " alignment " << a;
                }
            }
}
