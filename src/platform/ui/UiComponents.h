#pragma once
// Scene-file names and fields of the UI components (called by RegisterEngineComponents).
namespace engine::ui {
void RegisterUiComponents();
}
