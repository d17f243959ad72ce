#pragma once
// The game's music player: one looping source per clip of the music list, switched by mood with a
// fade. The two tempos of the riding music hand over at the same musical place. Fades and delayed
// starts are tweens on game time (id "BGM"), so a paused game holds a pending change.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/NotificationList.h"
#include "platform/Object.h"
#include "platform/audio/AudioSource.h"

class BGM : public engine::ComponentT<BGM> {
  public:
    static constexpr double stopFadeDefault = 1.0;
    // Ratio of the riding music's tempos (225 / 205): the same place in the two clips is this many
    // times further into the slower one.
    static constexpr double kTempoRatio = 1.097561;
    static constexpr const char* kSlowRide = "Going_Loop_bpm205";
    static constexpr const char* kFastRide = "Going_Loop_bpm225";
    static constexpr float kPlayVolume = 0.5f;

    static BGM* Instance() { return _instance; }

    // Plays the music of a mood ("Main", "Map", "Fever", "Shop", "Scavenge", "Vocal", "タイトル",
    // "絵本"); any other name does nothing.
    static void Set(std::string_view scene, double fadeTime);
    // The mood of a camera position of the town (MAP 0, SHOP 1, FEVER 2, SCAVENGE 3), fade 1.
    static void Set(int cameraPosition);
    template <class Position>
    requires std::is_enum_v<Position>
    static void Set(Position position) { Set(static_cast<int>(position)); }
    // The clip a mood plays; none for a name that is no mood.
    static std::optional<std::string> MoodClip(std::string_view scene);

    // Creates the player on first use, then changes to `bgmName`.
    static void Play(const std::string& bgmName, double fadeTime);
    // Forgets the current music and fades every source out over 1.5 s.
    static void Stop();
    // Back to the music before the last change.
    static void Restore();
    // The current music, or empty.
    static std::string current();

    // Switches to `bgmName` (none: silence) unless it is the current music already.
    void Change(std::optional<std::string> bgmName, double stopFade);
    // Fades every source but the current music's to 0 over `fade` seconds (at once for 0).
    void Stop(double fade);
    // Mutes every source exactly when the music switch is off; playback goes on unheard.
    void ChangeSettings();
    // The source of the current music, or null.
    engine::AudioSource* PlayingSource();
    engine::AudioSource* Source(std::string_view clipName);
    const std::optional<std::string>& preBGM() const { return _preBGM; }

    BGM() = default;
    BGM(const BGM&) : BGM() {}  // a copy starts empty and builds its own sources on creation
    void Awake() override;
    void OnDestroy() override;
    std::string_view TypeName() const override { return "BGM"; }

  private:
    void StartSource(const std::string& name, std::int64_t position);

    static inline BGM* _instance = nullptr;
    std::map<std::string, engine::AudioSource, std::less<>> _sources;
    std::optional<std::string> _currentBGM;
    std::optional<std::string> _preBGM;
    engine::HandlerId _audioHandler = 0;
};
