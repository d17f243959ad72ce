/*
 * Plays one looping source per distinct clip and moves between them by fades and delayed starts.
 * Awake builds the sources, starts the active scene's music and registers two handlers; from then
 * on a scene load leads through GetNextSceneBGM to Play. Play calls Stop for the old music and
 * schedules the new start. The two share _playing, which names the wanted music, and
 * _pendingStart, the start still to come. A running fade or pending start holds a pointer into
 * _sources, so that map must not lose entries while tweens live.
 */
#include "sound/SoundBGM.h"

#include <utility>

#include "app/BrinwickEvent.h"
#include "app/BrinwickSettings.h"
#include "platform/Log.h"
#include "platform/Scene.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/SoundLibrary.h"

SoundBGM::SoundBGM()
    : SoundBGM(AppConfig::Data().settings.audio.BGMList, AppConfig::Data().settings.audio.BGMVoume) {}

SoundBGM::SoundBGM(std::vector<AppConfig::Settings::BGMSet> table, float volume)
    : _table(std::move(table)), _volume(volume) {}

void SoundBGM::Awake() {
    if (_table.empty()) return;
    auto& mixer = engine::Audio().GetMixer();
    for (std::size_t i = 0; i < _table.size(); ++i) {
        const auto& entry = _table[i];
        // A clip used by several scenes gets one source, and its first entry's interval counts for
        // all of them: with intervals 3 and 5 for the same clip, 3 is kept.
        if (entry.Clip.empty() || _sources.contains(entry.Clip)) continue;
        auto clip = engine::Sounds().Clip(entry.Clip);
        if (!clip) {
            engine::LogError("AppConfig: settings.audio.BGMList[" + std::to_string(i) +
                             "].Clip: no sound \"" + entry.Clip + "\"");
            continue;
        }
        auto source = mixer.CreateSource();
        source.SetClip(std::move(clip));
        source.SetLoop(true);
        _sources.emplace(entry.Clip, std::move(source));
        _intervalList.emplace(entry.Clip, entry.Interval);
    }
    // Without an active scene the name is empty, which normally matches no entry and so selects
    // the first entry's clip.
    const auto* active = engine::SceneManager::GetActiveScene();
    Play(GetNextSceneBGM(active ? active->name() : std::string()));
    ChangeSettings();
    _audioHandler = Brinwick::Event::OnChangedAudio.Add([this] { ChangeSettings(); });
    _sceneHandler = engine::SceneManager::sceneLoaded().Add(
        [this](engine::Scene& scene, engine::LoadSceneMode) { OnSceneLoaded(scene.name()); });
}

// The tweens go first because their callbacks use this object and its sources. A handler id of 0
// means Awake returned early on an empty table and registered nothing.
void SoundBGM::OnDestroy() {
    engine::Tweens::Kill(TWEEN_ID);
    if (_audioHandler) Brinwick::Event::OnChangedAudio.Remove(_audioHandler);
    if (_sceneHandler) engine::SceneManager::sceneLoaded().Remove(_sceneHandler);
}

std::optional<std::string> SoundBGM::GetNextSceneBGM(std::string_view nextScene) const {
    if (_table.empty()) return std::nullopt;
    for (const auto& e : _table)
        if (e.Scene == nextScene) return e.Clip;
    return _table.front().Clip;
}

engine::AudioSource* SoundBGM::Source(std::string_view clipName) {
    auto it = _sources.find(clipName);
    return it == _sources.end() ? nullptr : &it->second;
}

engine::AudioSource* SoundBGM::PlayingSource() {
    return _playing ? Source(*_playing) : nullptr;
}

void SoundBGM::Play(const std::optional<std::string>& bgm) {
    // The same music goes on without a restart when the next scene shares it. An empty bgm passes
    // this test and fades out what plays.
    if (bgm && bgm == _playing) return;
    const float wait = Stop(bgm);
    if (!bgm) return;
    engine::AudioSource* s = Source(*bgm);
    if (!s) {
        engine::LogError("SoundBGM: no music \"" + *bgm + "\" in the table");
        return;
    }
    // Set before the sound is heard, so a second request for this clip during the delay returns
    // early instead of scheduling another start.
    _playing = bgm;
    const auto interval = _intervalList.find(*bgm);
    const double delay = wait + (interval == _intervalList.end() ? 0 : interval->second);
    _pendingStart = engine::Tweens::DelayedCall(delay,
                                                [this, name = *bgm, s] {
                                                    // The music may come back while its own fade-out still
                                                    // runs.
                                                    if (auto f = _fades.find(name); f != _fades.end())
                                                        f->second.Kill();
                                                    // An earlier fade-out may have left this source at
                                                    // volume 0.
                                                    s->SetVolume(_volume);
                                                    s->SetTimeSamples(0);
                                                    s->Play();
                                                })
                        .SetId(TWEEN_ID)
                        .SetLink(this);
}

float SoundBGM::Stop(const std::optional<std::string>& nextbgm) {
    if (!_playing || nextbgm == _playing) return 0;
    // The music being left may not have started yet: its start must not come after the stop.
    if (_pendingStart) _pendingStart.Kill();
    // Emptied as the fade begins, so asking for this clip again during its fade gets past Play's
    // first test and restarts it.
    const std::string name = *std::exchange(_playing, std::nullopt);
    engine::AudioSource* s = Source(name);
    if (!s) return 0;
    _fades[name] = engine::Tweens::To<float>([s] { return s->Volume(); }, [s](float v) { s->SetVolume(v); },
                                             0.0f, kFadeSeconds)
                       .SetId(TWEEN_ID)
                       .SetLink(this)
                       .OnComplete([s] { s->Stop(); });
    return 1;
}

void SoundBGM::OnSceneLoaded(std::string_view sceneName) {
    Play(GetNextSceneBGM(sceneName));
}

// Starts the fade before the scene loads. The Play that follows in OnSceneLoaded then finds
// _playing empty and adds only the clip's interval.
void SoundBGM::OnPreSceneLoaded(std::string_view sceneName) {
    Stop(GetNextSceneBGM(sceneName));
}

void SoundBGM::ChangeSettings() {
    const bool mute = !BrinwickSettings::BGM();
    for (auto& [name, source] : _sources) source.SetMute(mute);
}
