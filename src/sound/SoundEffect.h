#pragma once
// Sound effects by name: one non-looping source that plays clips once, overlapping. The effects are
// the configuration's audio.SE list; a name may carry a folder and an extension, only the bare file
// name counts.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Object.h"
#include "platform/audio/AudioSource.h"

class SoundEffect : public engine::ComponentT<SoundEffect> {
  public:
    // The effects of the configuration.
    SoundEffect();
    // These effects (tests, tools).
    explicit SoundEffect(std::vector<std::string> effectNames);
    SoundEffect(const SoundEffect& other) : engine::ComponentT<SoundEffect>(other), _names(other._names) {}

    // False when no effect has that name; true without playing when the name is empty or the sound
    // switch is off (so callers try no fallback).
    bool PlaySound(std::string_view soundName, float volume);

    // "se/ボタン押下.wav" → "ボタン押下".
    static std::string_view FileName(std::string_view soundName);
    const engine::AudioSource& source() const { return _source; }

    void Awake() override;
    std::string_view TypeName() const override { return "SoundEffect"; }

  private:
    std::vector<std::string> _names;
    engine::AudioSource _source;
    // Filled on first play: the library makes an effect when first asked for it.
    std::map<std::string, engine::AudioClipPtr, std::less<>> _list;
};
