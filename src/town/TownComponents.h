#pragma once
// Registers every component of the town for scene files.
void RegisterTownComponents();
