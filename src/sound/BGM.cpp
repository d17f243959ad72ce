/*
 * Switches music by moving volumes: a mood or camera position is looked up as a clip name, Play
 * makes the player if needed, and Change does the switch. Change stores the new name in
 * _currentBGM before Stop(fade) runs, because that call spares the source of that name. Fades and
 * the delayed start share one tween id, so a new change cancels whatever the last one left
 * pending. A source at volume 0 counts as silent, even though it is never halted.
 */
#include "sound/BGM.h"

#include <array>
#include <utility>

#include "app/BrinwickEvent.h"
#include "app/BrinwickSettings.h"
#include "platform/Log.h"
#include "platform/Scene.h"
#include "platform/Tween.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/SoundLibrary.h"
#include "sound/BGMList.h"

namespace {
constexpr const char* kTweenId = "BGM";
constexpr double kStopAllFade = 1.5;

struct Mood {
    std::string_view name;
    const char* clip;
};
// Several moods may share a clip; going from "Main" to "タイトル" then changes nothing, as Change
// ignores the music already current.
constexpr std::array<Mood, 8> kMoods = {{
    {"Main", "Main_inst"},
    {"タイトル", "Main_inst"},
    {"絵本", "Main_inst"},
    {"Vocal", "Main_vocal"},
    {"Map", BGM::kSlowRide},
    {"Fever", BGM::kFastRide},
    {"Shop", "Shopping_loop"},
    {"Scavenge", "Scavenge"},
}};
// By camera position MAP, SHOP, FEVER, SCAVENGE: the scavenge camera keeps the shop music.
constexpr std::array<const char*, 4> kPositionMoods = {"Map", "Shop", "Fever", "Shop"};
}  // namespace

std::optional<std::string> BGM::MoodClip(std::string_view scene) {
    for (const Mood& m : kMoods)
        if (m.name == scene) return std::string(m.clip);
    return std::nullopt;
}

void BGM::Set(std::string_view scene, double fadeTime) {
    if (auto clip = MoodClip(scene)) Play(*clip, fadeTime);
}

void BGM::Set(int cameraPosition) {
    // The check comes before the cast to size_t, which would turn a negative position into a huge
    // index. As an example, position 2 gives "Fever" and so the 225 bpm clip.
    if (cameraPosition < 0 || cameraPosition >= static_cast<int>(kPositionMoods.size())) {
        engine::LogError("BGM: no camera position " + std::to_string(cameraPosition));
        return;
    }
    Set(kPositionMoods[static_cast<std::size_t>(cameraPosition)], 1.0);
}

void BGM::Play(const std::string& bgmName, double fadeTime) {
    if (!_instance) {
        auto* g = engine::SceneManager::Persistent().AddRoot(engine::GameObject::CreateDetached("BGM"));
        g->AddComponent<BGM>();
    }
    // Tested again because _instance is set by Awake, not by this function.
    if (_instance) _instance->Change(bgmName, fadeTime);
}

void BGM::Stop() {
    if (!_instance) return;
    // A start still waiting would bring the music back after the stop.
    engine::Tweens::Kill(kTweenId);
    // Cleared first so that Stop(fade) spares no source. _preBGM is left alone: after Map, Shop
    // and a stop, Restore() brings back the Map music.
    _instance->_currentBGM.reset();
    _instance->Stop(kStopAllFade);
}

void BGM::Restore() {
    if (!_instance) return;
    // Change swaps the two names, so a second Restore() returns to where the first one started.
    // With no earlier music this fades to silence.
    _instance->Change(_instance->_preBGM, 1.0);
}

std::string BGM::current() {
    return _instance && _instance->_currentBGM ? *_instance->_currentBGM : std::string();
}

void BGM::Awake() {
    _instance = this;
    engine::GameObject::DontDestroyOnLoad(&gameObject());
    auto& mixer = engine::Audio().GetMixer();
    const auto& names = BGMList::list();
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string& name = names[i];
        auto clip = engine::Sounds().Clip(name);
        if (!clip) {
            engine::LogError("music list: clips[" + std::to_string(i) + "]: no sound \"" + name + "\"");
            // A clip that is missing gets no source, and Change later refuses its name.
            continue;
        }
        auto source = mixer.CreateSource();
        source.SetClip(std::move(clip));
        source.SetLoop(true);
        source.SetVolume(0.0f);
        _sources.insert_or_assign(name, std::move(source));
    }
    ChangeSettings();
    _audioHandler = Brinwick::Event::OnChangedAudio.Add([this] { ChangeSettings(); });
}

void BGM::OnDestroy() {
    Brinwick::Event::OnChangedAudio.Remove(_audioHandler);
    engine::Tweens::Kill(kTweenId);
    // Another player may have taken over _instance in its own Awake, and that one must stay
    // registered.
    if (_instance == this) _instance = nullptr;
}

engine::AudioSource* BGM::Source(std::string_view clipName) {
    auto it = _sources.find(clipName);
    return it == _sources.end() ? nullptr : &it->second;
}

engine::AudioSource* BGM::PlayingSource() {
    return _currentBGM ? Source(*_currentBGM) : nullptr;
}

void BGM::ChangeSettings() {
    const bool mute = !BrinwickSettings::BGM();
    for (auto& [name, source] : _sources) source.SetMute(mute);
}

void BGM::Change(std::optional<std::string> bgmName, double stopFade) {
    if (bgmName == _currentBGM) return;
    // Checked before any state changes, so an unknown name leaves the present music playing.
    if (bgmName && !Source(*bgmName)) {
        engine::LogError("BGM: no music \"" + *bgmName + "\"");
        return;
    }
    _preBGM = std::exchange(_currentBGM, bgmName);
    engine::Tweens::Kill(kTweenId);

    std::int64_t start = 0;
    // Only a source with volume has a place worth taking over. It need not be the current music:
    // one still fading out also counts.
    auto audible = [this](const char* name) -> engine::AudioSource* {
        auto* s = Source(name);
        return s && s->Volume() > 0.0f ? s : nullptr;
    };
    if (bgmName == kFastRide) {
        if (auto* slow = audible(kSlowRide)) {
            // The faster clip reaches the same place sooner: sample 1,097,561 of the slow one
            // becomes about 1,000,000 here. The zero fade makes the handover immediate.
            start = static_cast<std::int64_t>(static_cast<double>(slow->TimeSamples()) / kTempoRatio);
            stopFade = 0;
        }
    } else if (bgmName == kSlowRide) {
        if (auto* fast = audible(kFastRide)) {
            start = static_cast<std::int64_t>(static_cast<double>(fast->TimeSamples()) * kTempoRatio);
            stopFade = 0;
        }
    }

    Stop(stopFade);
    if (!bgmName) return;
    // The new music waits until the old has faded, rather than overlapping it. The wait applies
    // even when nothing was playing. The name is captured by value because the call outlives the
    // argument.
    if (stopFade > 0) {
        engine::Tweens::DelayedCall(stopFade, [this, name = *bgmName, start] { StartSource(name, start); })
            .SetId(kTweenId)
            .SetLink(this);
    } else {
        StartSource(*bgmName, start);
    }
}

void BGM::StartSource(const std::string& name, std::int64_t position) {
    auto* s = Source(name);
    if (!s) return;
    s->SetTimeSamples(position);
    s->SetVolume(kPlayVolume);
    s->Play();
    ChangeSettings();
}

void BGM::Stop(double fade) {
    for (auto& [name, source] : _sources) {
        if (_currentBGM && name == *_currentBGM) continue;
        if (source.Volume() <= 0.0f) continue;
        if (fade <= 0) {
            source.SetVolume(0.0f);
            continue;
        }
        // The pointer stays good during the fade, since map elements do not move and sources are
        // added only in Awake.
        engine::AudioSource* s = &source;
        engine::Tweens::To<float>([s] { return s->Volume(); }, [s](float v) { s->SetVolume(v); }, 0.0f, fade)
            .SetId(kTweenId)
            .SetLink(this);
    }
}
