#pragma once
// The game's part of the boot: its component types for scene files and the default components of
// the application root. Explicit calls, because the linker drops unreferenced objects of a static
// library together with any registration they would make on their own.
void RegisterGameComponents();
