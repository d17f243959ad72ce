#include "platform/Runner.h"

#include <chrono>
#include <thread>

#include "platform/Engine.h"
#include "platform/render/RenderDevice.h"

namespace engine {

int RunGame(RenderDevice& device, const RunOptions& options) {
    using Clock = std::chrono::steady_clock;
    const auto minFrame = std::chrono::duration<double>(options.maxFrameRate > 0 ? 1.0 / options.maxFrameRate : 0);
    auto last = Clock::now();
    bool background = false;
    int frames = 0;
    InputQueue events;
    while (!Engine::quitRequested() && (options.maxFrames < 0 || frames < options.maxFrames)) {
        // Application events are the loop's; the rest goes back to the device for the UI to read.
        events.Clear();
        device.PollEvents(events);
        InputEvent e;
        while (events.Pop(e)) {
            switch (e.type) {
                case InputEventType::Quit: Engine::RequestQuit(); break;
                case InputEventType::AppPaused:
                    if (!background) Engine::Pause(true);
                    background = true;
                    break;
                case InputEventType::AppResumed:
                    if (background) Engine::Pause(false);
                    background = false;
                    last = Clock::now();  // the time away is the real clock's business, not a frame's
                    break;
                default: device.PushEvent(std::move(e)); break;
            }
        }
        if (Engine::quitRequested()) break;
        if (background) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            continue;
        }

        auto now = Clock::now();
        double dt = options.fixedFrameSeconds > 0 ? options.fixedFrameSeconds
                                                  : std::chrono::duration<double>(now - last).count();
        last = now;
        device.BeginFrame();
        Engine::Step(dt);
        device.Present();
        ++frames;
        if (options.onFrame) options.onFrame();

        // Without vsync (software renderer, headless real-time runs) the loop would spin.
        if (options.fixedFrameSeconds <= 0) {
            auto spent = Clock::now() - now;
            if (spent < minFrame) std::this_thread::sleep_for(minFrame - spent);
        }
    }
    Engine::Quit();
    return frames;
}

}  // namespace engine
