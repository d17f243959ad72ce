/*
 * Gathers the Register calls of the book and menu components in one function, so that a single
 * call registers them together; EhonImage and EhonPages have their own Register and are not in
 * this list.
 */
#include "scenes/BookComponents.h"

#include "scenes/BookMenu.h"
#include "scenes/BookPreview.h"
#include "scenes/FugoNews.h"
#include "scenes/ItemCollection.h"
#include "scenes/KolibeBook.h"
#include "scenes/Menu.h"
#include "scenes/MenuContents.h"
#include "scenes/MenuCredits.h"
#include "scenes/MenuOption.h"
#include "scenes/MenuTutorial.h"

void RegisterBookComponents() {
    BookMenu::Register();
    BookPreview::Register();
    FugoNews::Register();
    ItemCollection::Register();
    KolibeBook::Register();
    Menu::Register();
    MenuContents::Register();
    MenuCredits::Register();
    MenuOption::Register();
    MenuTutorial::Register();
}
