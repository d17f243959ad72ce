/*
 * Registers the view-side component types, from UIView to PlatformAdjuster, by calling each type's
 * own static Register. The function keeps no state and looks at no results; a further view type
 * joins by its header and one call here.
 */
#include "app/ViewComponents.h"

#include "app/ExclusionGroup.h"
#include "app/ExclusionItem.h"
#include "app/LayerOrder.h"
#include "app/OnClickHandler.h"
#include "app/OnDragHandler.h"
#include "app/OnLongClickHandler.h"
#include "app/PlatformAdjuster.h"
#include "app/SafeAreaAdjuster.h"
#include "app/ScalingDown.h"
#include "app/ScreenHelper.h"
#include "app/ScreenMatch.h"
#include "app/UIView.h"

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
