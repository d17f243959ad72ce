#pragma once
// Registers the title, picture-book and ending components for scene files and hooks the picture-book
// pages into the application's start-up and rebuild and into the page turn.
void RegisterSceneComponents();
