/*
 * Switches objects on or off by looking up the current language's code in a list. Awake sees to it
 * that a controller sits above the adjuster, and the controller's OnEnable then calls OnShown on
 * the adjusters below.
 */
#include "text/LanguageAdjuster.h"

#include <algorithm>

#include "masterdata/LanguageManager.h"
#include "platform/scenefile/Reflect.h"

void LanguageAdjuster::Register() {
    engine::RegisterEnum<TYPE>("LanguageAdjuster.TYPE",
                               {{"Only", TYPE::Only}, {"Exclusive", TYPE::Exclusive}});
    engine::RegisterComponent<LanguageAdjuster>("LanguageAdjuster")
        .Field("_type", &LanguageAdjuster::_type)
        .Field("_lang", &LanguageAdjuster::_lang);
    engine::RegisterComponent<LanguageAdjusterController>("LanguageAdjusterController");
}

bool LanguageAdjuster::Get(std::optional<LANGUAGE> lang) const {
    const std::string code = LanguageManager::ToCode(lang);
    return std::find(_lang.begin(), _lang.end(), code) != _lang.end();
}

void LanguageAdjuster::Set(std::optional<LANGUAGE> lang, bool on) {
    const std::string code = LanguageManager::ToCode(lang);
    auto it = std::find(_lang.begin(), _lang.end(), code);
    // Adding a listed code does nothing, so Set creates no duplicates; removal erases the first
    // match.
    if (on && it == _lang.end()) _lang.push_back(code);
    if (!on && it != _lang.end()) _lang.erase(it);
}

void LanguageAdjuster::OnShown() {
    const bool listed = Get();
    gameObject().SetActive(_type == TYPE::Only ? listed : !listed);
}

void LanguageAdjuster::Awake() {
    engine::GameObject* parent = gameObject().parent();
    if (!parent) return;
    // The search starts at the parent because a controller skips an adjuster on its own object.
    if (parent->GetComponentInParent<LanguageAdjusterController>(true)) return;
    parent->AddComponent<LanguageAdjusterController>();
}

void LanguageAdjusterController::OnEnable() {
    for (LanguageAdjuster* a : gameObject().GetComponentsInChildren<LanguageAdjuster>(true))
        if (&a->gameObject() != &gameObject()) a->OnShown();
}
