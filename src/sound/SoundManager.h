#pragma once
// A default component of the application root: opens the audio output, starts making the game's
// sounds in the background and carries the effect player and the per-scene music player.
#include <optional>
#include <string>
#include <string_view>

#include "platform/Object.h"

class SoundEffect;
class SoundBGM;

class SoundManager : public engine::ComponentT<SoundManager> {
  public:
    static SoundManager* Instance() { return _instance; }

    // False when there is no sound manager yet, or no effect of that name.
    static bool PlaySE(std::string_view soundName, float volume);
    static void ChangeBGM(const std::optional<std::string>& bgm);
    // Fades the per-scene music out unless `scene` keeps it.
    static void OnPreSceneLoaded(std::string_view scene);

    SoundEffect* se() const { return _se; }
    SoundBGM* bgm() const { return _bgm; }

    SoundManager() = default;
    SoundManager(const SoundManager& other) : engine::ComponentT<SoundManager>(other) {}
    void Awake() override;
    void OnDestroy() override;
    std::string_view TypeName() const override { return "SoundManager"; }
    // Tells the application root how to add this default component (done once at program load).
    static void RegisterDefaultComponent();

  private:
    static inline SoundManager* _instance = nullptr;
    SoundEffect* _se = nullptr;
    SoundBGM* _bgm = nullptr;
};
