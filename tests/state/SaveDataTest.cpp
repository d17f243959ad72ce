/*
 * Exercises a save store that sits on the engine's preferences: values go in through typed saves,
 * land under keys whose ending tells int "(i)" and float "(f)" from text, and come back through
 * typed loads. The tests check both sides, the typed result and the raw preference, because the
 * raw layout is what exports and direct writers share. Beside the values runs one index, the
 * "KeyList" entry, a tab-joined list of stored keys that reset and removal rely on; entries
 * written straight to the preferences stay out of it until the store writes them. Later tests send
 * the store through text lines and dictionaries and back, then feed the import broken and random
 * input.
 */
#include "state/SaveData.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <random>

#include "app/AppTestEnvironment.h"
#include "app/BrinwickDataIF.h"
#include "app/BrinwickSettings.h"
#include "app/TimeExtensions.h"
#include "state/Places.h"
#include "state/RecordText.h"
#include "state/SaveDataIF.h"
#include "state/TimeManager.h"

namespace {

using SD = SaveData;
using List = SD::StringList;

// Listeners registered in SetUp count into these fields, so a test that wants only the notices of
// its own step clears gameEvents or zeroes resets just before that step.
struct SaveDataTest : ::testing::Test {
    AppTestEnvironment env;
    std::vector<std::string> gameEvents;
    int resets = 0;

    void SetUp() override {
        Brinwick::Event::OnGameEvent.Add([this](const std::string& kind, const std::string& text) {
            gameEvents.push_back(kind + " " + text);
        });
        Brinwick::Event::OnResetData.Add([this] { ++resets; });
        // A known language makes exports predictable: they carry a language line even when nothing
        // else is stored. Setting it raises no game event, so gameEvents is still empty when a
        // test body starts.
        BrinwickSettings::Set言語("日本語");
    }
    // The handler is set through the class, not through an object, and one test installs a lambda
    // that refers to its local vectors. Dropping it here keeps it from being called after those
    // vectors are gone.
    void TearDown() override { SD::SetNextIDHandler(nullptr); }

    static engine::Preferences& Prefs() { return engine::Prefs(); }
    static std::string KeyListText() { return Prefs().GetString("KeyList"); }

    // Every indexed key is stored, none breaks the layout, and the stored text is the index joined by tab.
    static void ExpectConsistentIndex() {
        // The check runs from the index to the store only: a preference that was written directly
        // and never indexed goes unnoticed. Tab, brackets and "=" are banned because they separate
        // index keys, mark members and end the key in an export line.
        const auto keys = SD::KeyList();
        EXPECT_EQ(KeyListText(), RecordText::Join(keys, "\t"));
        for (auto& k : keys) {
            EXPECT_TRUE(Prefs().HasKey(k)) << k;
            EXPECT_EQ(k.find_first_of(std::string_view("\t[]=", 4)), std::string::npos) << k;
            EXPECT_NE(k, "KeyList");
        }
    }
};

TEST_F(SaveDataTest, IntsAreCappedOnSaveOnly) {
    // The cap works on the upper side alone: 12,345,678 becomes 9,999,999, while -20,000,000 is
    // stored as it is.
    struct Case {
        int saved, stored;
    } cases[] = {{12'345'678, 9'999'999}, {9'999'999, 9'999'999}, {-5, -5}, {-20'000'000, -20'000'000}};
    for (auto c : cases) {
        SD::Save("Deru", c.saved);
        EXPECT_EQ(Prefs().FindInt("Deru(i)"), c.stored);
        EXPECT_EQ(SD::Load<int>("Deru"), c.stored);
    }
    // The notice reports the capped value that was stored, not the number the caller passed.
    EXPECT_EQ(gameEvents.front(), "STATUS Deru(i)=9999999");
    ASSERT_TRUE(SD::FromStringArray("Deru(i)=12345678", "|"));
    EXPECT_EQ(SD::Load<int>("Deru"), 12'345'678);  // imports are not capped
    // Repeated saves and an import of the same entry leave one key in the index.
    EXPECT_EQ(KeyListText(), "Deru(i)");
}

TEST_F(SaveDataTest, ReadingAnAbsentEntryCreatesItWithTheDefault) {
    EXPECT_EQ(SD::LoadDefault("SV:Stock", 3), 3);
    EXPECT_EQ(Prefs().FindInt("SV:Stock(i)"), 3);
    EXPECT_EQ(SD::Load<std::string>("M:Goal"), "");
    EXPECT_EQ(Prefs().FindString("M:Goal"), "");
    EXPECT_EQ(SD::Load<float>("M:Current"), 0.0f);
    EXPECT_TRUE(SD::Load<List>("SV:Box").empty());
    // The index keeps the order in which the entries were created, here by reading them, while the
    // export below is sorted by key. Each read used the entry's kind, so the int and the float got
    // their endings.
    EXPECT_EQ(KeyListText(), "SV:Stock(i)\tM:Goal\tM:Current(f)\tSV:Box");
    EXPECT_TRUE(gameEvents.empty());  // reads raise no change notice
    EXPECT_EQ(SD::ToList("|"), (List{"M:Current(f)=0", "M:Goal=", "SV:Box=", "SV:Stock(i)=3", "言語=日本語"}));
}

// A stored value of the wrong kind is neither converted nor repaired: the text "12" under an int
// key yields the default 7, and a name that is no shop yields the default shop. The failed reads
// also leave the index alone, so it stays empty here.
TEST_F(SaveDataTest, WrongKindsAndUnknownNamesReadAsTheDefaultWithoutWriting) {
    Prefs().SetString("Deru(i)", "12");
    EXPECT_EQ(SD::LoadDefault("Deru", 7), 7);
    EXPECT_EQ(Prefs().FindString("Deru(i)"), "12");
    Prefs().SetString("M:Goal", "宇宙");
    EXPECT_EQ(SD::LoadDefault("M:Goal", 店舗::本屋), 店舗::本屋);
    Prefs().SetInt("M:Last", 3);
    EXPECT_EQ(SD::LoadDefault<std::string>("M:Last", "x"), "x");
    EXPECT_EQ(KeyListText(), "");
}

TEST_F(SaveDataTest, TypedEntriesAreStoredInTheirLayout) {
    SD::Save("M:Goal", 店舗::カフェ);
    SD::Save("M:Current", 12.5f);
    SD::Save("SC:IDs", List{"1章-1", "FL-2"});
    SD::Save("Z:Flag", true);
    // This number is far beyond the int range and is passed as text, so its key gets no ending and
    // it reads back digit for digit.
    SD::Save("SV:Reset", "5250714242427387904");
    EXPECT_EQ(Prefs().FindString("M:Goal"), "カフェ");
    EXPECT_EQ(Prefs().FindFloat("M:Current(f)"), 12.5f);
    EXPECT_EQ(Prefs().FindString("SC:IDs"), "1章-1,FL-2");
    EXPECT_EQ(Prefs().FindString("Z:Flag"), "True");
    EXPECT_EQ(SD::Load<店舗>("M:Goal"), 店舗::カフェ);
    EXPECT_EQ(SD::Load<List>("SC:IDs"), (List{"1章-1", "FL-2"}));
    EXPECT_TRUE(SD::Load<bool>("Z:Flag"));
    EXPECT_EQ(KeyListText(), "M:Goal\tM:Current(f)\tSC:IDs\tZ:Flag\tSV:Reset");
    EXPECT_EQ(gameEvents, (std::vector<std::string>{"STATUS M:Goal=カフェ", "STATUS M:Current(f)=12.5",
                                                    "STATUS SC:IDs=1章-1,FL-2", "STATUS Z:Flag=True",
                                                    "STATUS SV:Reset=5250714242427387904"}));
}

// A flag set is one comma-joined text holding the names that are set. Setting a name again neither
// doubles nor moves it, and clearing a name takes it out of the text.
TEST_F(SaveDataTest, FlagSetsKeepEachNameOnceInOrderOfSetting) {
    SD::Save("IT:Has", "バラ", true);
    SD::Save("IT:Has", "ユリ", true);
    SD::Save("IT:Has", "バラ", true);
    EXPECT_EQ(Prefs().FindString("IT:Has"), "バラ,ユリ");
    gameEvents.clear();
    // The change notice names the member in brackets and comes even though the stored text stays
    // the same.
    SD::Save("IT:Has", "ラジオ", false);  // not set: the entry is still written
    EXPECT_EQ(Prefs().FindString("IT:Has"), "バラ,ユリ");
    EXPECT_EQ(gameEvents, std::vector<std::string>{"STATUS IT:Has[ラジオ]=False"});
    SD::Save("IT:Has", "バラ", false);
    EXPECT_EQ(Prefs().FindString("IT:Has"), "ユリ");
    EXPECT_TRUE(SD::Load<bool>("IT:Has", "ユリ"));
    EXPECT_FALSE(SD::Load<bool>("IT:Has", "バラ"));
    // An absent flag set read with a default: created holding just that member, or empty.
    EXPECT_TRUE(SD::Load("IT:Bought", "ペン", true));
    EXPECT_EQ(Prefs().FindString("IT:Bought"), "ペン");
    EXPECT_FALSE(SD::Load<bool>("SC:HasRead", "1章-1"));
    EXPECT_EQ(Prefs().FindString("SC:HasRead"), "");
    EXPECT_EQ(KeyListText(), "IT:Has\tIT:Bought\tSC:HasRead");
}

// A map is two parallel arrays, where the value at a position belongs to the key at the same
// position. Saving a known member therefore replaces its value in place: the flower shop stays
// first when it changes from 1200 to 9999999, and the int cap holds for members too.
TEST_F(SaveDataTest, MapsAreJsonWithMembersInOrder) {
    SD::Save("SH:Sales", "花屋", 1200);
    SD::Save("SH:Sales", "本屋", 300);
    EXPECT_EQ(Prefs().FindString("SH:Sales"), R"({"keys":["花屋","本屋"],"vals":[1200,300]})");
    SD::Save("SH:Sales", "花屋", 12'345'678);
    EXPECT_EQ(Prefs().FindString("SH:Sales"), R"({"keys":["花屋","本屋"],"vals":[9999999,300]})");
    EXPECT_EQ(gameEvents.back(), "STATUS SH:Sales[花屋]=9999999");
    EXPECT_EQ(SD::Load<int>("SH:Sales", "本屋"), 300);
    EXPECT_EQ(SD::Load("SH:Sales", "カフェ", -1), -1);  // absent member: the default, nothing written
    EXPECT_EQ(Prefs().FindString("SH:Sales"), R"({"keys":["花屋","本屋"],"vals":[9999999,300]})");

    // One map may mix kinds, here a text and a float. Quotes and line breaks must be escaped in
    // the JSON and come back unchanged.
    SD::Save("X:Map", "a\"b", std::string("line\nnext"));
    SD::Save("X:Map", "f", 0.25f);
    EXPECT_EQ(Prefs().FindString("X:Map"), R"({"keys":["a\"b","f"],"vals":["line\nnext",0.25]})");
    EXPECT_EQ(SD::Load<std::string>("X:Map", "a\"b"), "line\nnext");
    EXPECT_EQ(SD::Load<float>("X:Map", "f"), 0.25f);
    EXPECT_EQ(SD::Load<int>("X:Map", "f", 9), 9);  // a float member is no int

    // Reading a member of an absent map registers the map as the empty text.
    EXPECT_EQ(SD::Load<int>("Y:Map", "z"), 0);
    // The created entry is an empty text, not a JSON object with empty arrays, so map code has to
    // accept an empty text as a map without members.
    EXPECT_EQ(Prefs().FindString("Y:Map"), "");
    EXPECT_EQ(KeyListText(), "SH:Sales\tX:Map\tY:Map");
}

// The flag set's text is not JSON, so the int member is dropped without an error and its read
// gives the default 5. Writing a fresh map instead would destroy the flags already set.
TEST_F(SaveDataTest, AMemberWriteNeverOverwritesATextThatIsNoMap) {
    SD::Save("IT:Has", "バラ", true);
    SD::Save("IT:Has", "数", 3);
    EXPECT_EQ(Prefs().FindString("IT:Has"), "バラ");
    EXPECT_EQ(SD::Load("IT:Has", "数", 5), 5);
}

TEST_F(SaveDataTest, AMemberWriteIndexesATextWrittenAroundTheStore) {
    Prefs().SetString("SH:Sales", "");
    // The entry exists but is not indexed. The member write takes the empty text as an empty map
    // and must add the key as well, or the index would miss it.
    SD::Save("SH:Sales", "花屋", 5);
    EXPECT_EQ(SD::KeyList(), List{"SH:Sales"});
    Prefs().SetString("SH:Other", R"({"keys":["a"],"vals":[1]})");
    // The import path has to register the key too: this map was also written directly and enters
    // the index only through the member line.
    ASSERT_TRUE(SD::FromStringArray("SH:Other[b]=2", "|"));
    EXPECT_EQ(SD::KeyList(), (List{"SH:Sales", "SH:Other"}));
    ExpectConsistentIndex();
}

TEST_F(SaveDataTest, TheFrameworkHookForwardsToTheStore) {
    // The hook takes ownership of the adapter, and the pointer fetched next is only borrowed. It
    // must not be used once the hook is set to null at the end.
    Brinwick::DataIF::SetSaveData(std::make_unique<SaveDataIF>());
    auto* io = Brinwick::DataIF::SaveData();
    ASSERT_TRUE(io->FromStringArray("Deru(i)=7|M:Goal=本屋", "|"));
    EXPECT_EQ(io->ToString("|"), "Deru(i)=7|M:Goal=本屋|言語=日本語");
    EXPECT_EQ(io->ToDictionary(), SD::ToDictionary());
    ASSERT_TRUE(io->FromDictionary({{"Deru(i)", std::int64_t{9}}}));
    EXPECT_EQ(SD::Load<int>("Deru"), 9);
    io->Judge("anything");
    Brinwick::DataIF::SetSaveData(nullptr);
}

// Callers pass the key without its ending, and "Deru" has to find "Deru(i)" just as "M:Current"
// finds "M:Current(f)". The reset notice comes once per call, whether or not an entry was deleted.
TEST_F(SaveDataTest, RemoveDeletesTheIndexedEntryOfABaseKey) {
    SD::Save("Deru", 5);
    SD::Save("M:Current", 1.0f);
    SD::Save("M:Goal", "本屋");
    Prefs().SetString("LastUpdate", "1");
    SD::Remove("Deru");
    EXPECT_FALSE(Prefs().HasKey("Deru(i)"));
    EXPECT_EQ(KeyListText(), "M:Current(f)\tM:Goal");
    EXPECT_EQ(resets, 1);
    SD::Remove("LastUpdate");  // not indexed: kept, the notice still comes
    EXPECT_TRUE(Prefs().HasKey("LastUpdate"));
    EXPECT_EQ(resets, 2);
    SD::Remove("M:Current");
    EXPECT_EQ(KeyListText(), "M:Goal");
}

TEST_F(SaveDataTest, ResetMainGameKeepsTimersMetaProgressAndSettings) {
    SD::Save("Deru", 100);
    SD::Save("Z:Meta", "クリア", true);
    SD::Save("IT:Has", "バラ", true);
    SD::Save("Z:Collection", "バラ", true);
    TimeManager::Set(TimeManager::TYPE::SkipDrone, 5);
    SD::Save("SH:Sales", "花屋", 1);
    BrinwickSettings::SetBGM(false);
    // This entry bypasses the store and is missing from the index, so the reset leaves it in
    // place. A reset that cleared the preferences as a whole would take it and the settings too.
    Prefs().SetString("SV:IsWaitingFor", "x");
    resets = 0;
    SD::ResetMainGame();
    // Three notices match the three indexed entries that go: Deru(i), IT:Has and SH:Sales. The
    // keys starting with "Z:" and "T:" stay in the index in their old order.
    EXPECT_EQ(resets, 3);
    EXPECT_EQ(KeyListText(), "Z:Meta\tZ:Collection\tT:SkipDrone");
    EXPECT_FALSE(Prefs().HasKey("IT:Has"));
    EXPECT_FALSE(Prefs().HasKey("Deru(i)"));
    EXPECT_TRUE(SD::Load<bool>("Z:Meta", "クリア"));
    EXPECT_EQ(TimeManager::Get(TimeManager::TYPE::SkipDrone), 5);
    EXPECT_FALSE(BrinwickSettings::BGM());
    EXPECT_EQ(BrinwickSettings::言語(), "日本語");
    EXPECT_TRUE(Prefs().HasKey("SV:IsWaitingFor"));
}

TEST_F(SaveDataTest, ReplaceEditsOneListElement) {
    struct Case {
        const char *oldValue, *newValue;
        List expected;
    } cases[] = {
        {"b", "x", {"a", "x", "b"}},  // the first occurrence only
        {"b", "", {"a", "b"}},        // removed
        {"z", "c", {"a", "b", "b", "c"}},  // appended
        {"z", "", {"a", "b", "b"}},   // nothing
    };
    for (auto& c : cases) {
        // The list is written anew for each case, so no edit carries over into the next one.
        SD::Save("SC:IDs", List{"a", "b", "b"});
        SD::Replace("SC:IDs", c.oldValue, c.newValue);
        EXPECT_EQ(SD::Load<List>("SC:IDs"), c.expected) << c.oldValue << "->" << c.newValue;
    }
}

// An absent entry and an empty text both give no pieces at all, not one empty piece. Inside a text
// that is not empty, an empty piece is kept, so positions stay valid: "x" is the fourth piece
// here.
TEST_F(SaveDataTest, PlayerPrefsArraySplitsAStoredText) {
    EXPECT_TRUE(SD::PlayerPrefsArray("DeviceInfo", "\t").empty());
    Prefs().SetString("DeviceInfo", "");
    EXPECT_TRUE(SD::PlayerPrefsArray("DeviceInfo", "\t").empty());
    Prefs().SetString("DeviceInfo", "id\tLinux\t\tx");
    EXPECT_EQ(SD::PlayerPrefsArray("DeviceInfo", "\t"), (List{"id", "Linux", "", "x"}));
}

TEST_F(SaveDataTest, TheIndexFollowsDirectWritesOfKeyList) {
    SD::Save("A", 1);
    // Overwriting the text drops "A(i)" from the index although its preference still exists. The
    // next save must start from this new text; an index remembered from before would bring "A(i)"
    // back and lose "B".
    Prefs().SetString("KeyList", "B\tA");
    Prefs().SetString("B", "b");
    SD::Save("C", 2);
    EXPECT_EQ(KeyListText(), "B\tA\tC(i)");
    SD::Save("A", 3);  // "A" alone is not "A(i)"
    EXPECT_EQ(KeyListText(), "B\tA\tC(i)\tA(i)");
    Prefs().SetString("KeyList", "");
    // "C(i)" is already stored, but the index was just emptied. A save therefore has to check the
    // index itself and cannot conclude from an existing preference that the key is listed.
    SD::Save("C", 4);
    EXPECT_EQ(KeyListText(), "C(i)");
    // A store swapped under the index is read afresh.
    engine::SetPrefs(engine::MakeMemoryPreferences());
    SD::Save("D", 1);
    EXPECT_EQ(KeyListText(), "D(i)");
    // Duplicates and empty pieces of an odd stored text are dropped on the next write.
    Prefs().SetString("KeyList", "D(i)\t\tD(i)");
    SD::Save("E", 1);
    EXPECT_EQ(KeyListText(), "D(i)\tE(i)");
}

// The language is a setting outside the index, and both export forms add it on their own.
TEST_F(SaveDataTest, ExportOfAnEmptyStoreIsTheLanguageLine) {
    EXPECT_EQ(SD::ToString("|"), "言語=日本語");
    const auto map = SD::ToDictionary();
    ASSERT_EQ(map.size(), 1u);
    EXPECT_EQ(map[0].first, "言語");
    EXPECT_EQ(std::get<std::string>(map[0].second), "日本語");
}

// A save holding every kind of entry the game writes.
void FillStore() {
    SD::Save("Deru", 12'345);
    SD::Save("SV:Stock", -2);
    // 0.1 has no exact binary form, and the check after the import compares with plain equality,
    // so the exported text must carry enough digits to give back the same float.
    SD::Save("M:Current", 0.1f);
    SD::Save("X:Big", 1e20f);
    SD::Save("X:Neg", -3.75f);
    SD::Save("M:Goal", 店舗::ゴミ山);
    SD::Save("M:Last", "");
    SD::Save("SC:IDs", List{"1章-1", "FL-2"});
    SD::Save("SV:Box", List{});
    SD::Save("IT:Has", "バラ", true);
    SD::Save("IT:Has", "ユリ", true);
    SD::Save("Z:Meta", "クリア", true);
    SD::Save("SH:Sales", "花屋", 1200);
    SD::Save("SH:Sales", "本屋", 300);
    SD::Save("SV:Reset", "5250714242427387904");
    TimeManager::Set(TimeManager::TYPE::TotalR, 1 * TimeExtensions::TicksPerDay + 45'000'000);
    TimeManager::Set(TimeManager::TYPE::SkipDrone, -90 * TimeExtensions::TicksPerMinute);
    // The value contains the sign that ends the key in an export line and has to return whole.
    SD::Save("X:Text", "a=b");
}

void ExpectFilledStore() {
    EXPECT_EQ(SD::Load<int>("Deru"), 12'345);
    EXPECT_EQ(SD::Load<int>("SV:Stock"), -2);
    EXPECT_EQ(SD::Load<float>("M:Current"), 0.1f);
    EXPECT_EQ(SD::Load<float>("X:Big"), 1e20f);
    EXPECT_EQ(SD::Load<float>("X:Neg"), -3.75f);
    EXPECT_EQ(SD::Load<店舗>("M:Goal"), 店舗::ゴミ山);
    // The default "x" tells a stored empty text from a missing entry, since a missing one would
    // read as "x".
    EXPECT_EQ(SD::LoadDefault("M:Last", std::string("x")), "");
    EXPECT_EQ(SD::Load<List>("SC:IDs"), (List{"1章-1", "FL-2"}));
    EXPECT_TRUE(SD::Load<List>("SV:Box").empty());
    EXPECT_TRUE(SD::Load<bool>("IT:Has", "ユリ"));
    EXPECT_TRUE(SD::Load<bool>("Z:Meta", "クリア"));
    EXPECT_EQ(SD::Load<int>("SH:Sales", "本屋"), 300);
    EXPECT_EQ(engine::Prefs().FindString("SH:Sales"), R"({"keys":["花屋","本屋"],"vals":[1200,300]})");
    EXPECT_EQ(SD::Load<std::string>("SV:Reset"), "5250714242427387904");
    EXPECT_EQ(TimeManager::Get(TimeManager::TYPE::TotalR), TimeExtensions::TicksPerDay + 45'000'000);
    EXPECT_EQ(TimeManager::Get(TimeManager::TYPE::SkipDrone), -90 * TimeExtensions::TicksPerMinute);
    EXPECT_EQ(SD::Load<std::string>("X:Text"), "a=b");
    // The filling function does not set the language. A test using this check has to choose Korean
    // itself before it exports.
    EXPECT_EQ(BrinwickSettings::言語(), "韓国語");
}

TEST_F(SaveDataTest, ExportResetImportRestoresEveryTypedEntry) {
    FillStore();
    BrinwickSettings::Set言語("韓国語");
    // Both exports are taken once, up front, so every pass below restores the same state, whatever
    // the pass before it did.
    const std::string lines = SD::ToString("\t");
    const auto map = SD::ToDictionary();
    const auto keyList = KeyListText();
    EXPECT_EQ(SD::ToList("\t").back(), "言語=韓国語");

    // After the main-game reset (timers and meta progress stay) and into an empty store.
    for (auto [viaMap, wipe] : {std::pair{false, false}, {false, true}, {true, true}}) {
        SCOPED_TRACE(std::string(viaMap ? "map" : "lines") + (wipe ? " into an empty store" : " after the reset"));
        if (wipe) Prefs().DeleteAll();
        else SD::ResetMainGame();
        // A different language before the import shows that the import brings the language back as
        // well.
        BrinwickSettings::Set言語("英語");
        resets = 0;
        auto result = viaMap ? SD::FromDictionary(map) : SD::FromStringArray(lines, "\t");
        ASSERT_TRUE(result) << result.error;
        // A successful text import raises one reset notice, a dictionary import none. The counter
        // is zeroed after the wipe because the main-game reset raises notices of its own.
        EXPECT_EQ(resets, viaMap ? 0 : 1);
        ExpectFilledStore();
        EXPECT_EQ(SD::ToString("\t"), lines);
        ExpectConsistentIndex();
        // Only the number of keys is compared. The import follows the sorted export, so the index
        // order may differ from the order in which the entries were first created.
        EXPECT_EQ(SD::KeyList().size(), RecordText::Split(keyList, "\t").size());
    }
}

TEST_F(SaveDataTest, ExportIsSortedAndTyped) {
    SD::Save("b", 2);
    SD::Save("a", 1.5f);
    SD::Save("IT:Has", "バラ", true);
    // Sorting goes by character code: capitals come before small letters, and the Japanese key
    // comes last. The dictionary uses the same order, which is why it can be read by position
    // below.
    EXPECT_EQ(SD::ToList("|"), (List{"IT:Has=バラ", "a(f)=1.5", "b(i)=2", "言語=日本語"}));
    const auto map = SD::ToDictionary();
    ASSERT_EQ(map.size(), 4u);
    EXPECT_EQ(map[1].first, "a(f)");
    EXPECT_EQ(std::get<double>(map[1].second), 1.5);
    EXPECT_EQ(std::get<std::int64_t>(map[2].second), 2);
    EXPECT_EQ(std::get<std::string>(map[0].second), "バラ");
}

TEST_F(SaveDataTest, TextsComeBackWholeAndNeverBecomeOtherEntries) {
    // What a cloud document can hold: line breaks, the splitter, a backslash; keys ending like a number's.
    const Brinwick::SaveDictionary incoming = {
        {"M:Goal", std::string("a\nIT:Has=True")},
        {"M:Last", std::string("x|Deru(i)=5\r\n\ty\\n")},
        {"SV:Reset", std::string("C:\\new")},
    };
    ASSERT_TRUE(SD::FromDictionary(incoming));
    // These keys end like those of numbers but hold a map and a flag set. The import must not take
    // the ending as proof and try to read their texts as an int or a float.
    SD::Save("SH:Sales(i)", "花屋", 1200);
    SD::Save("(f)", "バラ", true);
    SD::Save("Z:Meta", "クリア", true);
    auto expectStore = [&] {
        EXPECT_EQ(SD::Load<std::string>("M:Goal"), "a\nIT:Has=True");
        EXPECT_EQ(SD::Load<std::string>("M:Last"), "x|Deru(i)=5\r\n\ty\\n");
        EXPECT_EQ(SD::Load<std::string>("SV:Reset"), "C:\\new");
        EXPECT_EQ(SD::Load<int>("SH:Sales(i)", "花屋"), 1200);
        EXPECT_TRUE(SD::Load<bool>("(f)", "バラ"));
        // If an export line were split inside a text, the pieces "IT:Has=True" and "Deru(i)=5"
        // would turn into entries of their own.
        EXPECT_FALSE(Prefs().HasKey("IT:Has"));
        EXPECT_FALSE(Prefs().HasKey("Deru(i)"));
    };
    expectStore();
    // Each of these splitters occurs inside the stored text of M:Last, so each pass forces the
    // export to protect that text from its own splitter.
    for (const char* splitter : {"\n", "|", "\t", "\r\n"}) {
        SCOPED_TRACE(::testing::PrintToString(std::string(splitter)));
        const std::string lines = SD::ToString(splitter);
        const auto map = SD::ToDictionary();
        for (bool viaMap : {false, true}) {
            Prefs().DeleteAll();
            auto result = viaMap ? SD::FromDictionary(map) : SD::FromStringArray(lines, splitter);
            ASSERT_TRUE(result) << result.error;
            expectStore();
            EXPECT_EQ(SD::ToString(splitter), lines);
        }
    }
    // Plain texts keep the plain line, and an old export's backslash stays a backslash.
    const auto list = SD::ToList("|");
    EXPECT_NE(std::find(list.begin(), list.end(), "Z:Meta=クリア"), list.end()) << ::testing::PrintToString(list);
    // Empty brackets after the key mark a text written with escapes, here a line break as a
    // backslash and "n". Only this form is unescaped on import, so the plain line further down
    // keeps its backslashes, and "[]" as a value is ordinary text.
    EXPECT_NE(std::find(list.begin(), list.end(), "M:Goal[]=a\\nIT:Has=True"), list.end());
    Prefs().DeleteAll();
    ASSERT_TRUE(SD::FromStringArray("SV:Reset=C:\\new\\x41|M:Goal=[]", "|"));
    EXPECT_EQ(SD::Load<std::string>("SV:Reset"), "C:\\new\\x41");
    EXPECT_EQ(SD::Load<std::string>("M:Goal"), "[]");
    // A key with a line break is refused on the way in, so no export can split at it.
    EXPECT_FALSE(SD::FromDictionary({{"M:Goal\nIT:Has", std::string("True")}}));
}

TEST_F(SaveDataTest, ImportHandlesTimeProgressScenarioIdsAndLanguage) {
    std::vector<std::string> actions, nextIds;
    Brinwick::Event::OnUserAction.Add([&](const std::string& op, engine::GameObject* obj, const std::string& info) {
        EXPECT_EQ(obj, nullptr);
        actions.push_back(op + " " + info);
    });
    SD::SetNextIDHandler([&](const std::string& id) { nextIds.push_back(id); });
    // Setting the clock first creates its entry, so the list taken next already contains it and
    // can be compared unchanged after the import.
    TimeManager::Set(TimeManager::TYPE::TotalR, 0);
    const auto before = SD::KeyList();
    // The first piece moves the clock forward, and the second hands its id to the handler instead
    // of setting a flag. The empty piece, the one without "=" and the item book entry are passed
    // over without stopping the import.
    ASSERT_TRUE(SD::FromStringArray("時間進行=10|SC:IDs[1章-2]=True||no line|アイテム図鑑=x,y|言語=英語", "|"));
    EXPECT_EQ(TimeManager::Get(TimeManager::TYPE::TotalR), 10 * TimeExtensions::TicksPerMinute);
    EXPECT_EQ(actions, std::vector<std::string>{"Status 時間進行=10"});
    EXPECT_EQ(nextIds, std::vector<std::string>{"1章-2"});
    EXPECT_EQ(BrinwickSettings::言語(), "英語");
    EXPECT_EQ(SD::KeyList(), before);  // nothing stored but the clock
    EXPECT_EQ(resets, 1);

    // Fractions of a minute are rounded to whole milliseconds.
    ASSERT_TRUE(SD::FromStringArray("時間進行=0.00001", "|"));
    // 0.00001 minutes are 0.6 milliseconds, which round to 1. The import adds to the clock, so the
    // 10 minutes from before remain.
    EXPECT_EQ(TimeManager::Get(TimeManager::TYPE::TotalR), 10 * TimeExtensions::TicksPerMinute + TimeExtensions::TicksPerMillisecond);
}

TEST_F(SaveDataTest, ImportWritesMembersAndFlagsByTheirKeySets) {
    // "True" and "true" both set a flag, a number's ending may follow the member's brackets, and
    // spaces around a number are ignored.
    ASSERT_TRUE(SD::FromStringArray("IT:Has[バラ]=True|IT:Has[ユリ]=true|SH:Sales[花屋](i)=5|Z:Meta=a,b|X(f)= 2.5 ", "|"));
    EXPECT_EQ(Prefs().FindString("IT:Has"), "バラ,ユリ");
    EXPECT_EQ(Prefs().FindString("SH:Sales"), R"({"keys":["花屋"],"vals":[5]})");
    EXPECT_EQ(Prefs().FindString("Z:Meta"), "a,b");
    EXPECT_EQ(Prefs().FindFloat("X(f)"), 2.5f);
    EXPECT_TRUE(gameEvents.empty());  // imports raise no change notice

    // The ending of the key decides the stored kind, not the kind of the incoming value: the text
    // "7" becomes an int and the integer 3 a float.
    Brinwick::SaveDictionary map = {{"Deru(i)", 2.5}, {"SV:Total(i)", std::string("7")}, {"M:Current(f)", std::int64_t{3}},
                                    {"M:Goal", std::string("本屋")}, {"IT:Has[ペン]", std::string("True")}};
    ASSERT_TRUE(SD::FromDictionary(map));
    EXPECT_EQ(SD::Load<int>("Deru"), 2);  // halves go to even
    EXPECT_EQ(SD::Load<int>("SV:Total"), 7);
    EXPECT_EQ(SD::Load<float>("M:Current"), 3.0f);
    EXPECT_EQ(SD::Load<店舗>("M:Goal"), 店舗::本屋);
    EXPECT_TRUE(SD::Load<bool>("IT:Has", "ペン"));
    EXPECT_EQ(resets, 1);
    ExpectConsistentIndex();
}

TEST_F(SaveDataTest, ABadImportLineStopsThereAndSaysWhy) {
    struct Case {
        std::string line;
        const char* reason;
    } cases[] = {
        {"Deru(i)=abc", "not a whole number"},
        {"Deru(i)=99999999999", "not a whole number"},
        {"X(f)=1,5", "not a number"},
        {"時間進行=soon", "minutes"},
        {"時間進行=1e300", "minutes"},
        {"a\tb=1", "tab"},
        {"k[x=1", "\"[\""},
        {"k]=1", "\"]\""},
        {"=5", "key is empty"},
        {"KeyList=Deru(i)", "not part of the save data"},
        {"LastUpdate=1", "not part of the save data"},
        {"AppConfigBGM(i)=True", "not part of the save data"},
        {"IT:Has[a,b]=True", "member name"},
        {"IT:Has[]=a\\q", "broken escape"},
        {"M:Last\x01=x", "control character"},
        {"SC:IDs=True", "no scenario id"},
        {"X=\xff\xfe", "UTF-8"},
        {"Z:Meta[x]=5", "holds no map"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.line);
        Prefs().DeleteAll();
        // This flag set gives the last case a text that is no map. Unlike a direct member save,
        // which is dropped silently, the import reports it.
        SD::Save("Z:Meta", "クリア", true);
        resets = 0;
        // The bad line sits between two good ones, so its number, counted from 1, is 2. The import
        // is not undone as a whole: what came before the error stays written.
        auto r = SD::FromStringArray("M:Goal=本屋|" + c.line + "|Deru(i)=5", "|");
        EXPECT_FALSE(r);
        EXPECT_EQ(r.line, 2);
        EXPECT_NE(r.error.find("line 2"), std::string::npos) << r.error;
        EXPECT_NE(r.error.find(c.reason), std::string::npos) << r.error;
        EXPECT_EQ(SD::Load<std::string>("M:Goal"), "本屋");  // the line before stays
        EXPECT_FALSE(Prefs().HasKey("Deru(i)"));               // the line after is not read
        EXPECT_EQ(Prefs().FindString("Z:Meta"), "クリア");
        // A failed import raises no reset notice, even though its first line has already changed
        // the store.
        EXPECT_EQ(resets, 0);
        ExpectConsistentIndex();
    }
    // For a dictionary, the reported line is the position of the entry, again counted from 1. The
    // value 1e12 is a whole number but does not fit an int.
    auto r = SD::FromDictionary({{"M:Goal", std::string("花屋")}, {"Deru(i)", 1e12}});
    EXPECT_FALSE(r);
    EXPECT_EQ(r.line, 2);
    EXPECT_NE(r.error.find("int range"), std::string::npos) << r.error;
}

TEST_F(SaveDataTest, ImportOfAnyTextNeverBreaksTheIndex) {
    // A fixed seed repeats the same texts on every run with the same library, so a failure can be
    // reproduced.
    std::mt19937 gen(7);
    // The pieces are mostly ones with a meaning in the layout, so random joins often come close to
    // valid lines. "\xe3" alone is the start of an unfinished UTF-8 character.
    const std::string alphabet[] = {"=", "[", "]", "\t", ",", "|", "(i)", "(f)", "1", "-", ".", "e", "True", "a",
                                    "IT:Has", "SC:IDs", "時間進行", "言語", "KeyList", "{", "}", "\"", "\xe3", " "};
    std::uniform_int_distribution<std::size_t> pick(0, std::size(alphabet) - 1), len(0, 40);
    // The store is not cleared between rounds, so later texts meet whatever earlier ones left
    // behind. Accepted or refused, an import only has to keep the index intact, which is checked
    // once after the last round.
    for (int round = 0; round < 400; ++round) {
        std::string text;
        for (std::size_t n = len(gen); n > 0; --n) text += alphabet[pick(gen)];
        (void)SD::FromStringArray(text, "|");
        Brinwick::SaveDictionary map = {{text, text}};
        (void)SD::FromDictionary(map);
    }
    ExpectConsistentIndex();
}

}  // namespace
