#include <cmath>

#include "platform/audio/AudioBackend.h"
#include "platform/audio/Mixer.h"

namespace engine {

void SilentAudioBackend::Advance(double unscaledSeconds) {
    if (!(unscaledSeconds > 0.0) || !std::isfinite(unscaledSeconds)) return;
    _carry += unscaledSeconds * _mixer.SampleRate();
    // A hair of tolerance so that 1/60 s steps add up to whole frames instead of drifting one short.
    const double whole = std::floor(_carry + 1e-6);
    if (whole >= 1.0) {
        _mixer.Skip(static_cast<std::int64_t>(whole));
        _carry -= whole;
    }
}

}  // namespace engine
