#pragma once
// Registers the shelf, the books, the notebook menu and the town's overlays for scene files.
void RegisterBookComponents();
