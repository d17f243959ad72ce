/*
 * Plays the closing book on a fixed schedule, without taps. Show starts ViewEhon, which reads
 * texts and picture ids from the sheet, has ExtraWait spread the spare time over the rows, and
 * then shows row after row, turning the page through the parent EndingScreen where a new picture
 * comes. finished() turns true after the last row. Awake must have chosen the text view by then,
 * or the texts are skipped.
 */
#include "scenes/EndingPartEhon.h"

#include "masterdata/BrinwickGss.h"
#include "platform/Scene.h"
#include "platform/scenefile/Reflect.h"
#include "platform/ui/Graphic.h"
#include "scenes/EhonPages.h"
#include "scenes/EndingScreen.h"
#include "text/SlumTextView.h"

// Counts the bytes that do not continue a UTF-8 letter (continuation bytes are 10xxxxxx): "絵本" has
// six bytes and counts as 2.
int EndingPartEhon::Length(const std::string& text) {
    int n = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

double EndingPartEhon::ExtraWait(const std::vector<std::string>& texts, const std::vector<std::string>& illusts,
                                 double characterSpeed, double mekuriWait, double startWait) {
    const std::size_t rows = texts.size();
    if (rows == 0) return 0;
    int pictures = 0;
    for (const auto& i : illusts)
        if (!i.empty()) ++pictures;
    int letters = 0;
    for (const auto& t : texts) letters += Length(t);
    // The first picture needs no page turn, hence pictures - 1. With the default speeds, 10 rows,
    // 4 pictures and 300 letters spend 6 + 0.6 + 4 = 10.6 seconds, which leaves (80 - 10.6) / 10 =
    // 6.94 for each row. Long texts can make the result negative.
    const double spent = characterSpeed * letters + mekuriWait * (pictures - 1) + startWait * pictures;
    return (kLength - spent) / double(rows);
}

void EndingPartEhon::Awake() {
    _isMemory = gameObject().scene() && gameObject().scene()->name() == "タイトル";
    _ehonText = _isMemory ? _ehonTextMemory : _ehonTextEnding;
}

std::vector<std::string> EndingPartEhon::Pages() {
    return EhonPages::PagesOf(Brinwick::Gss::GetColumn(kSheet, "イラストID").value_or(std::vector<std::string>{}));
}

void EndingPartEhon::Show() {
    _finished = false;
    StartTask(ViewEhon());
}

void EndingPartEhon::SetImage(const std::string& ehonNo) {
    if (!_ehonImage) return;
    _ehonImage->sprite = EhonPages::GetSprite("シナリオ" + ehonNo);
    _ehonImage->SetEnabled(static_cast<bool>(_ehonImage->sprite));
}

engine::Task EndingPartEhon::ViewEhon() {
    std::vector<std::string> texts = Brinwick::Gss::GetColumn(kSheet, "本文 (18文字x3行)").value_or(std::vector<std::string>{});
    std::vector<std::string> illusts = Brinwick::Gss::GetColumn(kSheet, "イラストID").value_or(std::vector<std::string>{});
    // Makes illusts[i] valid for every text; rows without an entry get an empty id and keep the
    // picture.
    illusts.resize(texts.size());
    if (texts.empty()) {
        // An empty book counts as finished at once, so a caller waiting on finished() is not held
        // up.
        _finished = true;
        co_return;
    }
    const double extra = ExtraWait(texts, illusts, _characterSpeed, _mekuriWait, _startWait);
    auto* screen = gameObject().GetComponentInParent<EndingScreen>(true);
    SetImage(illusts[0]);
    co_await engine::WaitSeconds{_startWait};
    // Every row, the first included, gets its typing time and the extra reading time: the book then
    // fills its 80 seconds.
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // The first picture is already set before the loop and gets no page turn.
        if (i > 0 && !illusts[i].empty()) {
            if (screen) screen->Mekuri();
            co_await engine::WaitSeconds{_mekuriWait};
            SetImage(illusts[i]);
            co_await engine::WaitSeconds{_startWait};
        }
        if (_ehonText) _ehonText->SetText(texts[i]);
        // With an extra of 6.94, a text of 30 letters stays for 0.02 * 30 + 6.94 = 7.54 seconds.
        const double wait = _characterSpeed * Length(texts[i]) + extra;
        // A wait of zero or less ends at the next frame.
        if (wait > 0)
            co_await engine::WaitSeconds{wait};
        else
            co_await engine::NextFrame{};
        if (_ehonText) _ehonText->Hide();
    }
    _finished = true;
}

void EndingPartEhon::OnDisable() {
    if (_ehonText) {
        _ehonText->SetKey("");
        _ehonText->Hide();
    }
}

void EndingPartEhon::Register() {
    engine::RegisterComponent<EndingPartEhon>("EndingPartEhon")
        .Field("_ehonTextEnding", &EndingPartEhon::_ehonTextEnding)
        .Field("_ehonTextMemory", &EndingPartEhon::_ehonTextMemory)
        .Field("_ehonImage", &EndingPartEhon::_ehonImage)
        .Field("_ehonPages", &EndingPartEhon::_ehonPages)
        .Field("_startWait", &EndingPartEhon::_startWait)
        .Field("_characterSpeed", &EndingPartEhon::_characterSpeed)
        .Field("_mekuriWait", &EndingPartEhon::_mekuriWait);
}
