/*
 * Connects the game to the application frame and turns the frame's events into game actions. Load
 * reads the master data and, if that succeeds, Install prepares the game state and subscribes the
 * static handlers; Teardown undoes the subscriptions by the ids kept in one shared Hooks record. A
 * tap event passes through OnClick, which asks TapSound for a sound and then plays it and logs the
 * tap. The same record holds the optional sound player that replaces the sound manager.
 */
#include "game/SlumUtil.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/Analytics.h"
#include "app/AppCommon.h"
#include "app/AppConfig.h"
#include "app/BrinwickDataIF.h"
#include "app/BrinwickEvent.h"
#include "app/BrinwickOS.h"
#include "masterdata/GssWorkbookLoader.h"
#include "masterdata/LanguageManager.h"
#include "platform/Object.h"
#include "platform/Tween.h"
#include "platform/ui/UiSystem.h"
#include "sound/SoundManager.h"
#include "state/GameState.h"
#include "state/ItemData.h"
#include "state/RecordFrame.h"
#include "state/RecordSheets.h"
#include "state/SaveData.h"
#include "state/SaveDataIF.h"
#include "state/ScavengeState.h"
#include "story/ScenarioData.h"
#include "text/SlumText.h"
#include "views/OnClickHandler.h"

namespace {

// The ids mean something only while installed is true. soundPlayer is independent of that flag:
// Teardown leaves it in place, so a replacement player survives a reinstall.
struct Hooks {
    engine::HandlerId userAction = 0;
    engine::HandlerId resetData = 0;
    engine::HandlerId update = 0;
    engine::HandlerId destroyed = 0;
    engine::HandlerId afterInit = 0;
    engine::HandlerId rebuild = 0;
    bool installed = false;
    std::function<bool(std::string_view)> soundPlayer;
};

Hooks& H() {
    static Hooks h;
    return h;
}

// True when at least one of the parts occurs anywhere in the name, not just at its start.
bool Contains(std::string_view name, std::initializer_list<std::string_view> parts) {
    for (auto p : parts)
        if (name.find(p) != std::string_view::npos) return true;
    return false;
}

// Inside the notebook menu, the heroine's book or the item collection.
bool InBook(const engine::GameObject* object) {
    // The walk starts at the object itself and climbs to the root, so a tap on the book's own
    // object counts too. A null object gives false.
    for (const engine::GameObject* g = object; g; g = g->parent())
        for (const char* type : {"Menu", "KolibeBook", "ItemCollection"})
            if (g->GetComponentByTypeName(type)) return true;
    return false;
}

}  // namespace

std::string SlumUtil::DefaultMasterDataDir() {
    return GssWorkbookLoader::DefaultDir();
}

std::optional<GssLoadError> SlumUtil::Load(const std::string& masterDataDir) {
    // An error returns before Install, so subscriptions from an earlier load stay as they were.
    if (auto err = GssWorkbookLoader::LoadAndInstall(masterDataDir)) return err;
    Install();
    return std::nullopt;
}

void SlumUtil::OnLoad(const std::string& masterDataDir) {
    if (auto err = Load(masterDataDir)) {
        std::fprintf(stderr, "slumride: the master data cannot be read: %s\n", err->Text().c_str());
        std::exit(1);
    }
}

void SlumUtil::Install() {
    // Without this, a second Install would overwrite the stored ids and leave the first handlers
    // subscribed with no way to remove them, and each tap would be handled twice.
    Teardown();
    GameState::InitMode();
    ItemData::Collection::Init();
    auto& h = H();
    h.update = AppCommon::OnUpdate.Add(&SlumUtil::OnUpdate);
    h.destroyed = AppCommon::OnDestroyed.Add(&SlumUtil::Teardown);
    h.afterInit = AppCommon::OnAfterInit.Add(&SlumUtil::OnAfterInit);
    h.rebuild = AppCommon::OnRebuild.Add(&SlumUtil::OnRebuild);
    h.userAction = Brinwick::Event::OnUserAction.Add(&SlumUtil::OnClick);
    h.resetData = Brinwick::Event::OnResetData.Add(&SlumUtil::Reset);
    Brinwick::DataIF::SetSaveData(std::make_unique<SaveDataIF>());
    // An imported "SC:IDs[<id>]=True" line sets that scenario as its route's next one.
    SaveData::SetNextIDHandler([](const std::string& id) { ScenarioData::SetNextID(id); });
    h.installed = true;
}

void SlumUtil::Teardown() {
    auto& h = H();
    // Makes a second call harmless, and lets Install call this before anything was ever
    // subscribed.
    if (!h.installed) return;
    AppCommon::OnUpdate.Remove(h.update);
    AppCommon::OnDestroyed.Remove(h.destroyed);
    AppCommon::OnAfterInit.Remove(h.afterInit);
    AppCommon::OnRebuild.Remove(h.rebuild);
    Brinwick::Event::OnUserAction.Remove(h.userAction);
    Brinwick::Event::OnResetData.Remove(h.resetData);
    h.installed = false;
}

void SlumUtil::OnAfterInit() {
    // Calling an empty std::function throws, so a run in which no scene has set the hook must skip
    // it.
    if (pictureBookInit) pictureBookInit();
}

engine::Task SlumUtil::OnRebuild() {
    // The task stays unfinished until the hook's own task has ended; with no hook set it completes
    // without waiting.
    if (pictureBookDestroy) co_await pictureBookDestroy();
}

void SlumUtil::OnUpdate() {
    // The device's back key: the first active back button takes it, else the player may quit.
    if (!engine::ui::Input::GetKeyDown(engine::Key::Escape)) return;
    if (OnClickHandler::OnBackPressed()) return;
    Brinwick::OS::ShowExitDialog({SlumText::GetLocalized("アプリ終了_1"),
                                  SlumText::GetLocalized("アプリ終了_2"),
                                  SlumText::GetLocalized("アプリ終了_3")});
}

void SlumUtil::Reset() {
    ScenarioData::Reset();
    GameState::Reset();
    SlumText::Reset();
    ScavengeState::SetIsWaitingFor(std::nullopt);
}

std::string SlumUtil::TapSound(std::string_view name, bool inBook, bool& report) {
    report = false;
    // The order of the tests matters. A back button is recognised first, so a name holding both
    // "もどる" and "画面" still gets the cancel sound, unreported.
    if (Contains(name, {"もどる", "とじる", "出る", "BackButton"})) return "キャンセルボタン";
    // Screens and backgrounds match by part of the name, while "アイテム獲得" must match whole. This
    // comes before the MAP test, so "MAP背景" is silent.
    if (Contains(name, {"Screen", "画面", "背景"}) || name == "アイテム獲得") return {};
    report = true;
    if (name.starts_with("MAP") || inBook) return "ボタン押下_紙";
    if (name == "ゴミ箱" || name == "ドローン") return "ボタン押下_ドローン";
    return "ボタン押下";
}

void SlumUtil::OnClick(const std::string& operation, engine::GameObject* click,
                       const std::string& interactable) {
    if (operation != "Tap" || interactable != "True" || !click) return;
    const std::string name = click->name();
    bool report = false;
    const std::string fallback = TapSound(name, InBook(click), report);
    // Back buttons and silent surfaces end here: a sound of their own is never looked for and
    // nothing is logged.
    if (!report) {
        if (!fallback.empty()) PlaySound(fallback);
        return;
    }
    // A button's own sound comes first.
    if (!PlaySound(name + "タップ")) PlaySound(fallback);
    // Sent whether or not a sound was found. For "ゴミ箱" the sounds tried before this are "ゴミ箱タップ"
    // and then "ボタン押下_ドローン".
    Analytics::SendEvent("UserAction", "Tap", name);
}

bool SlumUtil::PlaySound(std::string_view soundName) {
    if (const auto& player = H().soundPlayer) return player(soundName);
    return SoundManager::PlaySE(soundName, 1);
}

void SlumUtil::PlaySoundDelayed(std::string soundName, double delay) {
    // The callback owns its copy of the name, because it runs after this function has returned.
    // The player is chosen when the delay ends, not when the call is made.
    engine::Tweens::DelayedCall(
        delay, [name = std::move(soundName)] { PlaySound(name); }, true)
        .SetId("SlumScene");
}

void SlumUtil::SetSoundPlayer(std::function<bool(std::string_view)> player) {
    H().soundPlayer = std::move(player);
}

double SlumUtil::MasterData(std::string_view type, std::string_view key) {
    return RecordSheets::Number(type, key);
}

void SlumUtil::SendAnalyticsEvent(std::string_view event1, std::optional<std::string_view> event2,
                                  std::optional<std::string_view> event3) {
    RecordFrame::SendAnalyticsEvent(event1, event2, event3);
}

void SlumUtil::SetAnalyticsRowSender(
    std::function<void(const std::vector<std::string>&, const std::string&)> sender) {
    Analytics::SetRowSender(std::move(sender));
}

std::string SlumUtil::ShareURL() {
    // Nothing is inserted between base and code, so any separator there has to come from the
    // configured base.
    return AppConfig::Data().releaseInfo.SHARE_URL + LanguageManager::ToCode() + "/";
}
