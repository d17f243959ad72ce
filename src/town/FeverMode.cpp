/*
 * Runs one timed bonus round from its start to the payout. OnEnable clears the score, restarts the
 * EndFever_G timer and starts the drop generator, whose callback feeds each pick-up into Add. The
 * TimeManager listener drives UpdateSeconds, which refreshes the countdown and, once the time is
 * up, starts End. End stops the drops, pays through SetResult, waits for the result dialog to
 * close and then reports to TownTrades. Skipping takes the same path, because Stop only sets the
 * timer to zero.
 */
#include "town/FeverMode.h"

#include <cmath>
#include <string>

#include "app/BrinwickDebug.h"
#include "platform/Tween.h"
#include "platform/scenefile/Reflect.h"
#include "state/Chapters.h"
#include "state/GameState.h"
#include "state/TimeManager.h"
#include "story/ScenarioData.h"
#include "text/SlumText.h"
#include "town/DropItemGenerator.h"
#include "town/ItemDialog.h"
#include "town/TownTrades.h"
#include "town/TownViewUtil.h"

namespace {
// With this factor the 31 seconds of a round are 310,000,000 ticks.
constexpr std::int64_t kTicksPerSecond = 10'000'000;
}

void FeverMode::Register() {
    engine::RegisterComponent<FeverMode>("FeverMode")
        .Inherit<UIView>()
        .Field("_fukidasi", &FeverMode::_fukidasi)
        .Field("_seconds", &FeverMode::_seconds)
        .Field("_deruText", &FeverMode::_deruText)
        .Field("_resultView", &FeverMode::_resultView)
        .Field("_dropItems", &FeverMode::_dropItems);
}

// Copies only the scene references. The listener ids stay empty, so a copy never unregisters the
// listeners of its source, and its score starts at zero.
FeverMode::FeverMode(const FeverMode& o)
    : ComponentT(o), _fukidasi(o._fukidasi), _seconds(o._seconds), _deruText(o._deruText),
      _resultView(o._resultView), _dropItems(o._dropItems) {}

// With this callback in place the generator's own Awake does not install its default, which would
// add pick-ups straight to the balance.
void FeverMode::Awake() {
    if (_dropItems) _dropItems->_addCallback = [this](int deru) { Add(deru); };
}

// Part seconds are cut off and negative times count as zero: 9.5 seconds left gives "09". The
// remainder by 60 means that a time of 75 seconds would show as 15.
std::string FeverMode::SecondsText(std::int64_t ticksLeft) {
    const std::int64_t s = std::max<std::int64_t>(0, ticksLeft / kTicksPerSecond) % 60;
    const std::string two = (s < 10 ? "0" : "") + std::to_string(s);
    return "<size=130%>" + two + "</size>";
}

// Each showing is a fresh round, so the flags that guard the end and the two payments are cleared
// along with the score.
void FeverMode::OnEnable() {
    _combo = 0;
    _deru = 0;
    _ended = false;
    _paid = false;
    _tripled = false;
    _payout = 0;
    _specialDrop = GameState::その後();
    if (_fukidasi) _fukidasi->SetActive(false);
    TimeManager::Restart(TimeManager::TYPE::EndFever_G, static_cast<std::int64_t>(kSeconds * kTicksPerSecond));
    // The ids double as "already registered" marks, here and for the skip button below, so
    // enabling again without Unlisten in between adds no second listener.
    if (!_tick) _tick = TimeManager::AddListener([this] { UpdateSeconds(); });
    TownViewUtil::SetLabel(&gameObject(), _deruText ? _deruText->name() : "DeruText", SlumText::PriceText(0, 100, false));
    if (_seconds) TownViewUtil::SetLabel(_seconds, _seconds->name(), SecondsText(TimeManager::GetGapTime(TimeManager::TYPE::EndFever_G)));
    if (_dropItems) {
        _dropItems->_addCallback = [this](int deru) { Add(deru); };
        _dropItems->Run();
    }
    if (!_skip) _skip = Brinwick::Debug::OnTapSkipButton.Add([this] { Stop(); });
}

// Can be called repeatedly: the ids are cleared, so the call from OnDeactivated after a finished
// round does nothing more.
void FeverMode::Unlisten() {
    if (_tick) TimeManager::RemoveListener(*_tick);
    _tick.reset();
    if (_skip) Brinwick::Debug::OnTapSkipButton.Remove(*_skip);
    _skip.reset();
}

void FeverMode::OnDeactivated() {
    UIView::OnDeactivated();
    Unlisten();
    if (_fukidasi) _fukidasi->SetActive(false);
}

// A value of 0 resets the count but leaves the bubble as it is; hiding it is up to OnEnable, End
// and OnDeactivated.
void FeverMode::Setcombo(int value) {
    _combo = value;
    if (value > 0 && _fukidasi) {
        TownViewUtil::SetLabel(_fukidasi, "Text", std::to_string(value));
        _fukidasi->SetActive(true);
    }
}

// Only a positive amount raises the combo, while the total takes any amount.
void FeverMode::Add(int deru) {
    // Pick-ups after the end (a drop touched in the last step) are not counted: the total is paid as shown.
    if (_ended) return;
    if (deru > 0) Setcombo(_combo + 1);
    const int from = _deru;
    _deru += deru;
    if (!_deruText) return;
    engine::GameObject* label = _deruText;
    // The previous count-up is killed so that two tweens do not write to the same label. The new
    // one starts from the full old total even if the label had not reached it yet: a 5 picked up
    // at 100 counts from 100 to 105 in half a second.
    engine::Tweens::Kill("UpdateFeverDeru");
    engine::Tweens::To<int>([v = from]() mutable { return v; },
                            [label](int v) { TownViewUtil::SetLabel(label, label->name(), SlumText::PriceText(v, 100, false)); },
                            _deru, 0.5)
        .SetId("UpdateFeverDeru")
        .SetLink(label);
}

void FeverMode::UpdateSeconds() {
    if (_ended) return;
    const std::int64_t left = TimeManager::GetGapTime(TimeManager::TYPE::EndFever_G);
    if (left > 0) {
        if (_seconds) TownViewUtil::SetLabel(_seconds, _seconds->name(), SecondsText(left));
        // The test is "15 seconds or less" and not an exact match, since an update may skip past
        // that moment. Clearing the flag first limits this to one drop per round.
        if (_specialDrop && left <= 15 * kTicksPerSecond && _dropItems) {
            _specialDrop = false;
            _dropItems->Drop(true);
        }
        return;
    }
    // Listening ends and _ended is set before End starts, so no later tick can start a second End
    // and no late pick-up can change the total being paid.
    Unlisten();
    _ended = true;
    StartTask(End());
}

void FeverMode::Stop() { TimeManager::Restart(TimeManager::TYPE::EndFever_G, 0); }

// 三章B is tested first, so it gives 2 even if isEpilogue() is also true.
int FeverMode::BonusRate() {
    const 章 chapter = ScenarioData::chapter();
    if (chapter == 章::三章B) return 2;
    if (chapter == 章::三章C || GameState::isEpilogue()) return 3;
    return 1;
}

// The fraction is dropped before the rate is applied. Combo 7 and total 45 at rate 3: 315 / 100 +
// 45 = 48.15, cut to 48, times 3 gives 144. The product is formed in 64 bits to avoid int
// overflow.
long long FeverMode::Payout(int combo, int deru, int rate) {
    const long long product = static_cast<long long>(combo) * deru;
    const double sum = static_cast<double>(product) / 100.0 + deru;
    return static_cast<long long>(std::floor(sum)) * rate;
}

void FeverMode::SetResult(bool triple) {
    const int rate = BonusRate();
    // Frozen once paid, so the later bonus is worked out from the same amount the player was
    // shown.
    if (!_paid) _payout = Payout(_combo, _deru, rate);
    if (_resultView) {
        engine::GameObject* root = &_resultView->gameObject();
        TownViewUtil::SetLabel(root, "Deru", SlumText::PriceText(_deru, 100, false));
        TownViewUtil::SetLabel(root, "Combo", std::to_string(_combo + 100) + "%");
        TownViewUtil::SetLabel(root, "BonusRate", std::to_string(rate));
        TownViewUtil::SetLabelParameters(root, "UpPriceDefault", {SlumText::PriceText(_payout, 100, false)});
        TownViewUtil::SetLabelParameters(root, "UpPriceTriple", {SlumText::PriceText(3 * _payout, 100, false)});
    }
    if (!triple) {
        if (_paid) return;  // paid once
        _paid = true;
        // Limited while still 64 bits wide, so the narrowing to int cannot wrap around.
        DropItemGenerator::AddDeru(static_cast<int>(std::min<long long>(_payout, 9'999'999)));
        return;
    }
    if (!_paid || _tripled) return;  // the bonus follows the payout, once
    _tripled = true;
    // One share has already been paid, so two more make up the tripled amount on the label: 144
    // paid before plus 288 now is 432.
    DropItemGenerator::AddDeru(static_cast<int>(std::min<long long>(2 * _payout, 9'999'999)));
    if (_resultView) _resultView->SetTriple();
}

void FeverMode::OnReward() { SetResult(true); }

// Payment comes before the dialog opens, so OnReward finds _paid set and its bonus is accepted. In
// 一章 the dialog gets no reward callback, so no bonus can follow.
engine::Task FeverMode::End() {
    if (_seconds) TownViewUtil::SetLabel(_seconds, _seconds->name(), "<size=130%>0</size>");
    if (_dropItems) _dropItems->Stop();
    if (_fukidasi) _fukidasi->SetActive(false);
    SetResult(false);
    if (_resultView) {
        _resultView->gameObject().SetActive(true);
        if (ScenarioData::chapter() == 章::一章) _resultView->ShowWithReward(nullptr);
        else _resultView->ShowWithReward([this] { OnReward(); });
        ItemDialog* dialog = _resultView;
        // The round stays open until the dialog has deactivated itself; only then does the overlay
        // hide and the town hear of the end.
        co_await engine::WaitUntil{[dialog] { return !dialog->gameObject().activeSelf(); }};
    }
    Hide(0.5f);
    if (TownTrades* town = TownTrades::Above(gameObject())) town->OnFeverModeEnd();
}
