#pragma once
// The loop that owns a device: it reads the device's events, runs engine frames and presents them.
// Desktop builds call it from main; phone and web builds provide their own loop around Engine::Step.
#include <functional>

namespace engine {

class RenderDevice;

struct RunOptions {
    int maxFrames = -1;            // stop after this many frames (smoke runs); -1 runs until quit
    double fixedFrameSeconds = 0;  // > 0: every frame advances exactly this much (headless runs)
    double maxFrameRate = 60;      // frames are paced to this when the device does not wait for vsync
    std::function<void()> onFrame; // after each presented frame
};

// Runs until the window is closed, Engine::RequestQuit is called or maxFrames have run, then quits
// the engine (which saves). Minimizing the window pauses the game: no frames run until it returns.
// Returns the number of frames run.
int RunGame(RenderDevice& device, const RunOptions& options = {});

}  // namespace engine
