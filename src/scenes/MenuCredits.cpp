/*
 * On each enable the credits are composed anew from two localised texts, so reopening the page
 * picks up a changed language; without a label nothing happens.
 */
#include "scenes/MenuCredits.h"

#include "platform/scenefile/Reflect.h"
#include "platform/ui/Text.h"
#include "scenes/Credits.h"
#include "text/SlumText.h"

void MenuCredits::Register() {
    engine::RegisterComponent<MenuCredits>("MenuCredits").Field("_text", &MenuCredits::_text);
}

void MenuCredits::OnEnable() {
    if (!_text) return;
    if (auto* label = _text->GetComponent<engine::ui::Text>())
        label->SetText(Credits::Text(SlumText::GetLocalized("クレジット_制作"),
                                     SlumText::GetLocalized("クレジット_オープンソース")));
}
