#include "game_registry.h"

#include "app/SceneChanger.h"
#include "app/Tuning.h"
#include "app/ViewComponents.h"
#include "data/LanguageAdjuster.h"
#include "data/SlumTextView.h"
#include "services/SoundManager.h"
#include "state/TimeManager.h"

void RegisterGameComponents() {
    TimeManager::RegisterDefaultComponent();
    SoundManager::RegisterDefaultComponent();
    SceneChanger::RegisterDefaultComponent();
    Tuning::Register();
    LanguageAdjuster::Register();
    RegisterViewComponents();
    SlumTextView::Register();
}
