/*
 * Makes the shop, bag, item, drop, drone, fever and scavenge components known to the engine by
 * calling the static Register of each type.
 */
#include "town/TownTwoComponents.h"

#include "town/DropItem.h"
#include "town/DropItemGenerator.h"
#include "town/Drones.h"
#include "town/FeverMode.h"
#include "town/ItemBox.h"
#include "town/ItemDialog.h"
#include "town/ItemImage.h"
#include "town/ScavengeMode.h"
#include "town/Shop.h"
#include "town/TownDialog.h"
#include "town/ShopBuyMenu.h"
#include "town/ShopBuyMenuButton.h"
#include "town/ShopMenu.h"

// Call this before loading a scene that uses these types. A new component needs its own line here;
// TownScene has a separate Register that is not called from this list.
void RegisterTownTwoComponents() {
    ItemImage::Register();
    ItemDialog::Register();
    ItemBox::Register();
    Shop::Register();
    TownDialog::Register();
    ShopMenu::Register();
    ShopBuyMenu::Register();
    ShopBuyMenuButton::Register();
    DropItem::Register();
    DropItemPointer::Register();
    DropItemGenerator::Register();
    SkipDrone::Register();
    FeverDrone::Register();
    DroneController::Register();
    FeverMode::Register();
    ScavengeMode::Register();
    ScavengeMenu::Register();
    ScavengeStockView::Register();
    ScavengeTapEffect::Register();
}
