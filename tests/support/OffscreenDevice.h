#pragma once
// Real pixels without a display: SDL's software renderer drawing into memory.
#include <memory>
#include <string>

#include "platform/render/RenderDevice.h"

namespace testsupport {

// Null with the reason in `error` when SDL cannot make one (the test then skips).
inline std::unique_ptr<engine::RenderDevice> MakeOffscreenDevice(std::string& error, engine::IntSize size = {960, 540}) {
    engine::WindowOptions o;
    o.offscreen = true;
    o.size = size;
    return engine::MakeSdlRenderDevice(o, &error);
}

}  // namespace testsupport
