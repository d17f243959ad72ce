#pragma once
// The conversation runner of the town: plays a skit (a queue of conversation rows) one row at a time in
// the balloon of its speaker, runs each row's actions, waits for the player's tap, and at the end of the
// queue finishes the scenario, hands its post action to the town and commits the trade that started an
// item conversation. Also shows one-line talks that close by themselves.
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Object.h"
#include "platform/Task.h"

class Player;
class Talker;
class TownShopFront;
class UIChanger;

class TalkSet : public engine::ComponentT<TalkSet> {
  public:
    using Row = std::vector<std::string>;
    using PostAction = std::function<void(std::string)>;
    using SceneAction = std::function<engine::Task(std::string)>;

    // The button shown while a skit plays ("TapScreen").
    engine::GameObject* _next = nullptr;

    // Whether the picture book is open on top of the town; the picture-book scene sets it. Without it
    // a picture-book part is logged and ends at once.
    static inline std::function<bool()> ehonOpen;
    // Changes to the scene the story decides after a skit (the town sets it: a page turn, or the
    // stand-in for a scene this build lacks).
    std::function<void(const std::string&)> onSceneChange;

    void Init(Player* player, TownShopFront* shop, UIChanger* changer, PostAction callback1,
              SceneAction callback2);

    bool StartSkit(const std::vector<std::string>& timingSet, double delay = 1.0);
    bool StartSkit(const std::string& timing, double delay = 1.0);
    bool StartItemSkit(const std::string& timing, const std::string& item);
    bool SkitTalk(const std::string& timing, std::optional<std::string> item, double delay);
    // Plays rows that come from no scenario (scripts of the headless runner, tests); `source` names
    // them in warnings.
    bool PlaySkit(std::vector<Row> rows, std::string source, double delay = 0);
    bool OneTalk(const std::string& timing);
    bool OneTalk(std::string speaker, const std::string& timing,
                 std::optional<std::string> condition = std::nullopt);
    void Continue() { NextTalk(); }
    void Skip();
    void Hide();
    void ResetFukidasi();
    void NextTalk();

    // Row conditions ("条件：" line of an actions cell).
    static bool matchConditions(std::string_view actions);
    static bool matchCondition(std::string_view part);

    // State for the town and for tests.
    bool showingOneTalk() const { return _showingOneTalk; }
    bool playing() const { return _playing > 0; }
    const std::deque<Row>& queue() const { return _textList; }
    // A tap on the next button now goes on to the next row (the row's actions have run and its text
    // is fully shown).
    bool nextInteractable() const;
    // A balloon of the skit is still typing; a tap now shows its whole text instead of going on.
    bool typing() const;
    bool SomeoneTalking() const;
    Talker* TalkerOf(std::string_view speaker) const;

    void OnMessage(std::string_view message, const engine::MessageArg& arg) override;
    void OnDisable() override;
    static void Register();

  private:
    engine::Task AfterActions(std::string action, bool nextTalk);
    engine::Task SetAction(std::string action);
    engine::Task WaitTalking(std::string timing, std::optional<std::string> item, double delay, bool hasRows);
    engine::Task DelayedClosable();
    engine::Task OpenEhon(std::string part);
    void SetNextInteractable(bool on);
    void ShowNext(bool on);
    void SetSkipHook(bool on);
    void WarnUnknown(std::string_view action) const;
    Talker* ShopTalker() const;

    Player* _player = nullptr;
    TownShopFront* _shop = nullptr;
    UIChanger* _uiChanger = nullptr;
    PostAction _postAction;
    SceneAction _sceneAction;
    bool _showingOneTalk = false;
    // The row's actions have run: a tap goes on.
    bool _canGoOn = false;
    std::deque<Row> _textList;
    engine::TaskHandle _closable;
    int _playing = 0;
    // Where the rows came from, for the warnings of unknown action words.
    std::string _sheet;
    int _rowNo = 0;
};
