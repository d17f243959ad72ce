#pragma once
// The player's progress as the town, the menus and the title ask about it. Almost everything is derived
// on demand from the scenario progression, the chapter goal lists and the item records; only the meta
// flags (which survive a new game) are stored here. The goal is cached until Reset().
#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "platform/NotificationList.h"
#include "state/Places.h"

class GameState {
public:
    static constexpr std::string_view KeyMeta = "Z:Meta";
    static constexpr std::string_view チュートリアルアイテム = "バラ";
    static constexpr std::string_view チュートリアルアイテム_スカベンジ = "耳ロボ";

    // Meta flags (members of "Z:Meta"); an absent member reads false.
    static bool レビュー済み();
    static void Setレビュー済み(bool value);
    static bool クリア済み();
    static void Setクリア済み(bool value);
    static bool BtSクリア済み();
    static void SetBtSクリア済み(bool value);
    static bool タブレット解放();
    static void Setタブレット解放(bool value);
    static bool アイテム図鑑シェア();
    static void Setアイテム図鑑シェア(bool value);
    static bool アイテム図鑑シェア済み();
    static void Setアイテム図鑑シェア済み(bool value);

    // Derived, computed on every read.
    static bool その後();
    static bool BtS開始済み();
    static std::string Goal();
    static std::string GoalPage();
    static bool IsTutorial();
    static bool 空き缶チュートリアル();
    static bool スカベンジ初回();
    static bool コリベミッション中();
    static bool 少年ひとり();
    static bool コリベ記憶なし();
    static bool コリベ正常();
    static bool なんでも屋未登場();
    static bool スカベンジ回数カウント中();
    static bool 店員不在();
    static bool IsGrownBoy();
    static bool isEpilogue();
    static bool HasEnded();
    static const std::array<std::string_view, 5>& MissionID();

    // Whether a town feature ("空き缶", "買う", "売る", "話す", "出る", "ドローン", "マップ", "メニュー")
    // may be used now.
    static bool 機能有効(std::string_view function);
    static bool 訪問済み(店舗 shop);
    static bool 訪問済み(std::string_view shopName);
    static bool IsMissionID(std::string_view id);
    static void 送信機会話終了();
    static void InitMode();
    static void Reset();

    static engine::HandlerId AddListener(std::function<void()> action);
    static void RemoveListener(engine::HandlerId id);

private:
    static inline engine::NotificationList<> _onStatusChanged;
};
