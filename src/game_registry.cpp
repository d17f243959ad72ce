/*
 * Calls the game's registrations in one fixed run: first four services as default components, then
 * the types for tuning, language, views, text, towns, books, scenes and data transfer. main calls
 * it once, before AppCommon::OnLoad and before the first scene is loaded.
 */
#include "game_registry.h"

#include "app/Tuning.h"
#include "scenes/BookComponents.h"
#include "scenes/ScenesComponents.h"
#include "services/CloudHelper.h"
#include "services/DataTransfer.h"
#include "sound/SoundManager.h"
#include "state/TimeManager.h"
#include "text/LanguageAdjuster.h"
#include "text/SlumTextView.h"
#include "town/TownTwoComponents.h"
#include "town/TownComponents.h"
#include "transitions/SceneChanger.h"
#include "views/ViewComponents.h"

void RegisterGameComponents() {
    CloudHelper::RegisterDefaultComponent();
    TimeManager::RegisterDefaultComponent();
    SoundManager::RegisterDefaultComponent();
    SceneChanger::RegisterDefaultComponent();
    Tuning::Register();
    LanguageAdjuster::Register();
    RegisterViewComponents();
    SlumTextView::Register();
    RegisterTownTwoComponents();
    RegisterTownComponents();
    RegisterBookComponents();
    RegisterSceneComponents();
    DataTransfer::Register();
}
