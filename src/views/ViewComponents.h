#pragma once
// Registers the view-framework and screen-fitting components for scene files.
void RegisterViewComponents();
