#pragma once
// The table-driven music player: each scene may get its own music from the configuration's
// audio.BGMList (scene, clip, interval). A change fades the old music out over 2 s and starts the new
// one from its beginning after the fade and the clip's interval (tweens on game time, id "SoundBGM").
// With an empty table it stays silent.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/AppConfig.h"
#include "platform/NotificationList.h"
#include "platform/Object.h"
#include "platform/Tween.h"
#include "platform/audio/AudioSource.h"

class SoundBGM : public engine::ComponentT<SoundBGM> {
  public:
    static constexpr const char* TWEEN_ID = "SoundBGM";
    static constexpr double kFadeSeconds = 2.0;

    // The configuration's table and volume.
    SoundBGM();
    // This table and volume (tests, tools).
    SoundBGM(std::vector<AppConfig::Settings::BGMSet> table, float volume);
    SoundBGM(const SoundBGM& other) : SoundBGM(other._table, other._volume) {}

    // The clip of the first entry for `nextScene`, else the first entry's; none for an empty table.
    std::optional<std::string> GetNextSceneBGM(std::string_view nextScene) const;
    void Play(const std::optional<std::string>& bgm);
    // Fades out what plays unless it is `nextbgm`: 1 when a fade started, else 0.
    float Stop(const std::optional<std::string>& nextbgm);
    void OnSceneLoaded(std::string_view sceneName);
    void OnPreSceneLoaded(std::string_view sceneName);
    void ChangeSettings();
    engine::AudioSource* PlayingSource();
    engine::AudioSource* Source(std::string_view clipName);
    const std::optional<std::string>& playing() const { return _playing; }

    void Awake() override;
    void OnDestroy() override;
    std::string_view TypeName() const override { return "SoundBGM"; }

  private:
    std::vector<AppConfig::Settings::BGMSet> _table;
    std::map<std::string, engine::AudioSource, std::less<>> _sources;
    std::map<std::string, int, std::less<>> _intervalList;
    std::map<std::string, engine::Tween, std::less<>> _fades;  // the fade-out running on each source
    engine::Tween _pendingStart;
    std::optional<std::string> _playing;
    float _volume = 1.0f;
    engine::HandlerId _audioHandler = 0;
    engine::HandlerId _sceneHandler = 0;
};
