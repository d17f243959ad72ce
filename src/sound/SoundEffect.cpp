/*
 * Resolves effect names to clips and plays them through one shared source. Awake must run first:
 * it checks the configured names and enters the valid ones in _list with a null clip, and
 * PlaySound fetches each clip on its first use. Both reduce names with FileName, so a configured
 * path and a requested bare name meet at the same key.
 */
#include "sound/SoundEffect.h"

#include "app/AppConfig.h"
#include "app/BrinwickSettings.h"
#include "platform/Log.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/SoundLibrary.h"

SoundEffect::SoundEffect() : SoundEffect(AppConfig::Data().settings.audio.SE) {}

SoundEffect::SoundEffect(std::vector<std::string> effectNames) : _names(std::move(effectNames)) {}

std::string_view SoundEffect::FileName(std::string_view soundName) {
    const auto slash = soundName.find_last_of("/\\");
    if (slash != std::string_view::npos) soundName.remove_prefix(slash + 1);
    const auto dot = soundName.rfind('.');
    // Only the last extension goes: "a.b.wav" gives "a.b". A leading dot is kept, so ".wav" does
    // not become an empty name.
    if (dot != std::string_view::npos && dot > 0) soundName = soundName.substr(0, dot);
    return soundName;
}

void SoundEffect::Awake() {
    _source = engine::Audio().GetMixer().CreateSource();
    _source.SetLoop(false);
    auto& sounds = engine::Sounds();
    for (std::size_t i = 0; i < _names.size(); ++i) {
        const std::string name(FileName(_names[i]));
        // Names the library lists as music are refused as effects, with the same log as unknown
        // ones.
        if (!sounds.Has(name) || sounds.IsMusic(name)) {
            engine::LogError("AppConfig: settings.audio.SE[" + std::to_string(i) + "]: no sound effect \"" +
                             name + "\"");
            continue;
        }
        _list.emplace(name, nullptr);
    }
}

bool SoundEffect::PlaySound(std::string_view soundName, float volume) {
    const bool on = BrinwickSettings::SE();
    _source.SetMute(!on);
    if (soundName.empty() || !on) return true;
    auto it = _list.find(FileName(soundName));
    if (it == _list.end()) return false;
    // A clip that could not be had stays null here, so the next call asks the library again.
    if (!it->second) it->second = engine::Sounds().Clip(it->first);
    if (!it->second) return false;
    _source.SetVolume(volume);
    _source.PlayOneShot(it->second);
    return true;
}
