/*
 * Gives the developer-menu hooks empty bodies, so callers need no conditions.
 */
#include "app/BrinwickDebug.h"

namespace Brinwick {

void Debug::CloseMenu(bool /*fix*/) {}
void Debug::ResetCamera() {}
void Debug::ResetData() {}
void Debug::RebuildMenu() {}

}  // namespace Brinwick
