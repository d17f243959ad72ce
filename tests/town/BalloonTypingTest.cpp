// Balloons type their line letter by letter on game time: a tap while a line types shows all of it and
// stays on it, the next tap goes on; a balloon that closes by itself first shows its whole line.
#include <gtest/gtest.h>

#include "TownFixture.h"
#include "platform/ui/Text.h"
#include "town/Player.h"
#include "platform/anim/Animation.h"
#include "town/Talker.h"
#include "town/TalkerKolibe.h"

namespace {

// Counts UTF-8 characters by skipping continuation bytes, those of the form 10xxxxxx: "うん" is six
// bytes but two letters. Spaces and punctuation count as well.
std::size_t Letters(const std::string& text) {
    std::size_t n = 0;
    for (unsigned char c : text) n += (c & 0xC0) != 0x80;
    return n;
}

std::string Repeat(const std::string& s, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += s;
    return out;
}

// Starts each test in an opened town with no skit left playing, and reads the typing state
// straight from the balloon's label.
class BalloonTypingTest : public TownTest {
  protected:
    // On the road in chapter one with nothing of the story due.
    void SetUp() override {
        TownTest::SetUp();
        // The story point is set before the town opens, so the town comes up in that state.
        AtStory({"1章-11", "FL-1", "MS-1", "CF-1"});
        OpenTown();
        driver.Advance(2);
        // Reads away whatever skit opening the town started, so that the balloons seen later
        // belong to the test.
        ReadSkit();
    }

    // Gives the first active balloon, or null when none is open, which is why the loops wait for
    // it or assert it before use.
    static TalkFukidasi* OpenBalloon() {
        for (auto* b : engine::HeadlessDriver::Find(kRoot)->GetComponentsInChildren<TalkFukidasi>(false))
            if (b->isActive()) return b;
        return nullptr;
    }
    // The letters of the open balloon that are fully shown, and those not shown at all.
    static std::pair<int, int> ShownAndHidden(TalkFukidasi* b) {
        const auto& colors = b->_label->charColors;
        // With no per-letter colours nothing is fading, so the whole line counts as shown.
        if (colors.empty()) return {b->_label->characterCount(), 0};
        // A letter in the middle of its fade counts as neither, so the two numbers can add up to
        // less than the line.
        int shown = 0, hidden = 0;
        for (const auto& c : colors) {
            shown += c.a >= 1.f;
            hidden += c.a <= 0.f;
        }
        return {shown, hidden};
    }
};

}  // namespace

TEST_F(BalloonTypingTest, ALineTypesInTwentyMillisecondsALetterPlusAFifthOfASecond) {
    const std::string kana = "あいうえおかきくけこ";
    struct Case {
        const char* speaker;
        std::string text;
    } cases[] = {
        {"コリベ", "うん"},
        {"少年", "きょうもいいてんきだね"},
        {"コリベ", Repeat(kana, 4) + "さしすせそたちつ"},  // a full balloon: 48 letters
    };
    // The three lines have 2, 11 and 48 letters and so should type for 0.24, 0.42 and 1.16 s.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_TRUE(talk()->PlaySkit({{"", c.speaker, c.text, ""}}, "test", 0));
        // Timing starts at the first frame that reports typing, so the balloon's opening is not
        // counted.
        ASSERT_TRUE(driver.StepUntil([&] { return talk()->typing(); }, 1));
        TalkFukidasi* balloon = OpenBalloon();
        ASSERT_NE(balloon, nullptr);
        // The text comes back unchanged because none of these lines has a pause; at a pause the
        // balloon may insert a line feed.
        EXPECT_EQ(balloon->text(), c.text) << "the label holds the whole line, the letters appear";
        const double expected = static_cast<double>(Letters(c.text)) * 0.02 + 0.2;
        double elapsed = 0;
        bool checkedHalf = false;
        // The limit of 5 s ends the loop if typing never stops; the comparison with the expected
        // time then fails.
        while (talk()->typing() && elapsed < 5) {
            driver.Step();
            elapsed += driver.frameSeconds();
            if (!checkedHalf && elapsed >= expected / 2) {
                checkedHalf = true;
                const auto [shown, hidden] = ShownAndHidden(balloon);
                // In a short line the fixed 0.2 s is a large share, so halfway through there may
                // be no letter fully shown or fully hidden.
                if (Letters(c.text) > 20) {
                    EXPECT_GT(shown, 0) << "the first letters are there";
                    EXPECT_GT(hidden, 0) << "the last are still to come";
                }
                EXPECT_FALSE(talk()->nextInteractable()) << "no going on while it types";
            }
        }
        // Start and end are only noticed on whole frames, hence a tolerance given in frames.
        EXPECT_NEAR(elapsed, expected, 2.5 * driver.frameSeconds());
        EXPECT_EQ(ShownAndHidden(balloon).first, balloon->_label->characterCount()) << "every letter shown";
        EXPECT_TRUE(driver.StepUntil([&] { return talk()->nextInteractable(); }, 1));
        ReadSkit();
    }
}

TEST_F(BalloonTypingTest, ATapWhileTypingShowsTheWholeLineAndTheNextTapGoesOn) {
    const std::string longLine = Repeat("あいうえおかきくけこ", 4);
    // Forty letters take 40 * 0.02 + 0.2 = 1 s, so both taps, an early and a later one, fall while
    // the line is typing.
    for (double tapAfter : {0.05, 0.4}) {
        SCOPED_TRACE(tapAfter);
        ASSERT_TRUE(talk()->PlaySkit({{"", "コリベ", longLine, ""}, {"", "少年", "つぎ", ""}}, "test", 0));
        ASSERT_TRUE(driver.StepUntil([&] { return talk()->typing(); }, 1));
        driver.Advance(tapAfter);
        ASSERT_TRUE(talk()->typing());
        ASSERT_TRUE(Tap("UI/Talk/TapScreen"));
        EXPECT_FALSE(talk()->typing()) << "the tap completed the line";
        ASSERT_EQ(OpenBalloons(), std::vector<std::string>{longLine}) << "and stayed on it";
        TalkFukidasi* balloon = OpenBalloon();
        EXPECT_EQ(ShownAndHidden(balloon).first, balloon->_label->characterCount());
        // The second line is still waiting in the queue; a tap that also went on would have taken
        // it out.
        EXPECT_EQ(talk()->queue().size(), 1u) << "nothing was skipped";
        // Going on is blocked during typing and may open a little later, so the second tap waits
        // for it.
        ASSERT_TRUE(driver.StepUntil([&] { return talk()->nextInteractable(); }, 1));
        ASSERT_TRUE(Tap("UI/Talk/TapScreen"));
        EXPECT_EQ(OpenBalloons(), std::vector<std::string>{"つぎ"}) << "the next tap went on";
        ReadSkit();
        EXPECT_FALSE(talk()->playing());
    }
}

TEST_F(BalloonTypingTest, ABalloonThatClosesByItselfShowsItsWholeLineFirst) {
    Talker* kolibe = TownScene::Instance()->player()->kolibe();
    ASSERT_NE(kolibe, nullptr);
    // The short line types for 0.3 s and stays 3 s in all. The long one has 4 * 24 + 4 = 100
    // letters: 2.2 s of typing plus 1.5 s of reading make 3.7 s, more than those 3 s.
    struct Case {
        std::string text;
        double closesAfter;  // when the balloon starts to close
    } cases[] = {
        {"ついたよ！", 3.0},
        // A line that types for 2.2 s is still read for 1.5 s before it goes.
        {Repeat("A long line in English. ", 4) + "abcd", 100 * 0.02 + 0.2 + 1.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // With true the balloon closes by itself; the mouth test below passes false and closes its
        // balloons through ResetFukidasi.
        kolibe->Talk(c.text, true);
        driver.Step();
        TalkFukidasi* balloon = OpenBalloon();
        ASSERT_NE(balloon, nullptr);
        // Looks 0.1 s before the closing time, then 0.4 s after it, which leaves room for the
        // closing itself.
        driver.Advance(c.closesAfter - 0.1);
        EXPECT_TRUE(balloon->isActive()) << "still open";
        EXPECT_FALSE(balloon->typing()) << "the whole line shown";
        driver.Advance(0.5);
        EXPECT_FALSE(balloon->isActive()) << "closed by itself";
        EXPECT_FALSE(talk()->SomeoneTalking());
    }
}

TEST_F(BalloonTypingTest, KolibesMouthMovesATenthOfASecondALetterForAtMostTwoSeconds) {
    auto* kolibe = dynamic_cast<TalkerKolibe*>(TownScene::Instance()->player()->kolibe());
    ASSERT_NE(kolibe, nullptr);
    // The animator may not be there from the first frame, and the checks below read it directly.
    ASSERT_TRUE(driver.StepUntil([&] { return kolibe->_animation != nullptr; }, 1)) << "her face has a mouth";
    // Twelve letters give 1.2 s. Thirty would give 3 s but are held to 2. A line of nothing but
    // dots has no letter to speak.
    struct Case {
        std::string text;
        double seconds;  // 0: the mouth stays shut
    } cases[] = {
        {"ひとつふたつみっつよっつ", 1.2},  // twelve letters
        {Repeat("ながいながい", 5), 2.0},
        {"……", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Clears the previous balloon, so that a case starts with nobody talking.
        talk()->ResetFukidasi();
        driver.Step();
        kolibe->Talk(c.text, false);
        engine::Animator* face = kolibe->_animation;
        EXPECT_EQ(face->GetBool("Talk"), c.seconds > 0);
        if (c.seconds == 0) continue;
        driver.Advance(c.seconds - 0.1);
        EXPECT_TRUE(face->GetBool("Talk")) << "still talking";
        driver.Advance(0.2);
        EXPECT_FALSE(face->GetBool("Talk")) << "the mouth closed";
    }
    // A line tapped on soon after a long one moves the mouth for its own time, not what was left of the
    // first line's.
    kolibe->Talk(Repeat("ながいながい", 5), false);
    driver.Advance(1.5);
    kolibe->Talk("ひとつふたつみっつよっつ", false);
    driver.Advance(1.1);
    EXPECT_TRUE(kolibe->_animation->GetBool("Talk"));
    talk()->ResetFukidasi();
}

TEST_F(BalloonTypingTest, AJapaneseLineWrapsAfterAPauseRatherThanInsideAWord) {
    // Every letter one unit wide, tags none, sixteen to a line.
    auto measure = [](std::string_view piece) {
        std::string letters;
        // Jumps from "<" to its ">", and the loop's own step then moves past it, so only text
        // outside tags is measured.
        for (std::size_t i = 0; i < piece.size(); ++i)
            if (piece[i] == '<') i = piece.find('>', i);
            else letters += piece[i];
        return static_cast<float>(Letters(letters));
    };
    // The first row shows the limit: the text up to "、" is exactly 16 letters and still fits, so
    // the break goes there. Without that comma the last pause that fits is "……" at 12. Closing
    // brackets and wide spaces count as pauses too, and a break lands directly after the pause,
    // even inside a tag pair.
    struct Case {
        std::string text, shown;
        float width = 16;
    } cases[] = {
        {"おはようございます。……ここは、どこですか？", "おはようございます。……ここは、\nどこですか？"},
        {"おはようございます。……ここはどこですか？", "おはようございます。……\nここはどこですか？"},
        {"あらあらあら！ 坊やじゃないの！", "あらあらあら！ \n坊やじゃないの！", 14},  // after the space
        {"みじかい", "みじかい"},                                          // fits
        {Repeat("あいうえおかきくけこ", 2), Repeat("あいうえおかきくけこ", 2)},  // no pause: wrapped by width
        {"あ、" + Repeat("いうえおかきくけこ", 2), "あ、" + Repeat("いうえおかきくけこ", 2)},  // a pause too early
        {"いらっしゃい！「おはな」が　ほしいのかい？　きょうは　やすいよ　たくさんね",
         "いらっしゃい！「おはな」が　\nほしいのかい？　きょうは　\nやすいよ　たくさんね"},
        {"はいはい！「買う」から選んでちょうだい！", "はいはい！「買う」\nから選んでちょうだい！", 13},
        // Cut after "！", the rest would take two more lines: it stays two lines by width.
        {"はいはい！" + Repeat("あいうえおかきく", 2), "はいはい！" + Repeat("あいうえおかきく", 2), 13},
        {"そうなの？」と　コリベは　いった。それから　ふたりは", "そうなの？」と　コリベは　\nいった。それから　ふたりは"},
        // Tags take no room and are never cut.
        {"<color=#f00>あかい、</color>" + Repeat("かきくけこ", 3), "<color=#f00>あかい、</color>" + Repeat("かきくけこ", 3)},
        {"ふむふむ…<font=Azedo SDF><size=120%>480$</size></font>でどう？", "ふむふむ…\n<font=Azedo SDF><size=120%>480$</size></font>でどう？", 10},
        {"あいうえおかきくけこさし<b>、</b>すせそ" + Repeat("たちつてと", 2),
         "あいうえおかきくけこさし<b>、\n</b>すせそ" + Repeat("たちつてと", 2)},
        {"いちぎょうめ、\nにぎょうめ", "いちぎょうめ、\nにぎょうめ"},  // broken as written
        {"いちぎょうめ、<br>" + Repeat("あいうえおかきくけこ", 2), "いちぎょうめ、<br>" + Repeat("あいうえおかきくけこ", 2)},
    };
    // The measuring function is passed in, so these rows depend on letter counts and not on a
    // font.
    for (const auto& c : cases) EXPECT_EQ(TalkFukidasi::BreakAtPauses(c.text, c.width, measure), c.shown) << c.text;


    // The first line of the story, in its balloon.
    ASSERT_TRUE(talk()->PlaySkit({{"", "コリベ", "おはようございます。……ここは、どこですか？", ""}}, "test", 0));
    ASSERT_TRUE(driver.StepUntil([&] { return OpenBalloon() != nullptr; }, 1));
    const std::string shown = OpenBalloon()->text();
    ASSERT_NE(shown.find('\n'), std::string::npos) << "it takes two lines: " << shown;
    const std::string firstLine = shown.substr(0, shown.find('\n'));
    // Here the balloon's real font and width decide which of the two pauses still fits, so either
    // is accepted.
    EXPECT_TRUE(firstLine.ends_with("、") || firstLine.ends_with("…")) << "broken after a pause: " << shown;
    ReadSkit();
}

TEST_F(BalloonTypingTest, ABalloonGrowsUpwardsForAThirdLine) {
    struct Case {
        std::string text;
        int lines;
    } cases[] = {{"ひとことだけ", 1}, {Repeat("あいうえおかきくけこ", 2), 2}, {Repeat("あいうえおかきくけこ", 3), 3}};
    // Despite the name, this holds the height of one line. The two-line case fills it, so it has
    // to come before the three-line case.
    float twoLines = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_TRUE(talk()->PlaySkit({{"", "コリベ", c.text, ""}}, "test", 0));
        ASSERT_TRUE(driver.StepUntil([&] { return OpenBalloon() != nullptr; }, 1));
        TalkFukidasi* balloon = OpenBalloon();
        ASSERT_EQ(balloon->_label->lineCount(), c.lines);
        const float height = balloon->transform().sizeDelta.y;
        if (c.lines <= 2) {
            EXPECT_FLOAT_EQ(height, balloon->_orgSize.y) << "drawn for two lines";
            // Half the height of a two-line text is one line, measured from the real font instead
            // of assumed.
            if (c.lines == 2) twoLines = balloon->_label->preferredHeight() / 2;
        } else {
            // Stops if the two-line case has not run, since comparing with 0 would expect a
            // balloon that does not grow.
            ASSERT_GT(twoLines, 0);
            EXPECT_NEAR(height, balloon->_orgSize.y + twoLines, 1) << "one line's height more";
        }
        ReadSkit();
    }
}
