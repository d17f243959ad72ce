/*
 * Gathers the Register calls of the view and screen-fitting components, so that one call makes
 * their names known to scene files.
 */
#include "views/ViewComponents.h"

#include "views/ExclusionGroup.h"
#include "views/ExclusionItem.h"
#include "views/LayerOrder.h"
#include "views/OnClickHandler.h"
#include "views/OnDragHandler.h"
#include "views/OnLongClickHandler.h"
#include "views/PlatformAdjuster.h"
#include "views/SafeAreaAdjuster.h"
#include "views/ScalingDown.h"
#include "views/ScreenHelper.h"
#include "views/ScreenMatch.h"
#include "views/UIView.h"

// A component added to this set needs its own line here, or this call leaves its name
// unregistered.
void RegisterViewComponents() {
    UIView::Register();
    OnClickHandler::Register();
    OnLongClickHandler::Register();
    OnDragHandler::Register();
    ExclusionGroup::Register();
    ExclusionItem::Register();
    LayerOrder::Register();
    ScreenHelper::Register();
    SafeAreaAdjuster::Register();
    ScalingDown::Register();
    ScreenMatch::Register();
    PlatformAdjuster::Register();
}
