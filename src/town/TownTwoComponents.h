#pragma once
// Registers the shop, bag, item-dialog, scavenge, fever and drone components for scene files.
void RegisterTownTwoComponents();
