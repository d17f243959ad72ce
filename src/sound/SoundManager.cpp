#include "sound/SoundManager.h"

#include "app/BrinwickAttributes.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/SoundLibrary.h"
#include "sound/SoundBGM.h"
#include "sound/SoundEffect.h"

void SoundManager::RegisterDefaultComponent() {
    Brinwick::Attributes::SetComponentFactory(
        "SoundManager",
        [](engine::GameObject& g) -> engine::Component* { return g.AddComponent<SoundManager>(); });
}

namespace {
// Wherever the sound is linked in, the root can add it.
[[maybe_unused]] const bool kRegistered = (SoundManager::RegisterDefaultComponent(), true);
}  // namespace

void SoundManager::Awake() {
    _instance = this;
    engine::Audio();                // the output opens now, not on the first sound
    engine::Sounds().PrepareAll();  // effects first, then the music, on the workers
    _se = gameObject().AddComponent<SoundEffect>();
    _bgm = gameObject().AddComponent<SoundBGM>();
}

void SoundManager::OnDestroy() {
    if (_instance == this) _instance = nullptr;
}

bool SoundManager::PlaySE(std::string_view soundName, float volume) {
    if (!_instance || !_instance->_se || _instance->_se->IsDestroyed()) return false;
    return _instance->_se->PlaySound(soundName, volume);
}

void SoundManager::ChangeBGM(const std::optional<std::string>& bgm) {
    if (_instance && _instance->_bgm && !_instance->_bgm->IsDestroyed()) _instance->_bgm->Play(bgm);
}

void SoundManager::OnPreSceneLoaded(std::string_view scene) {
    if (_instance && _instance->_bgm && !_instance->_bgm->IsDestroyed())
        _instance->_bgm->OnPreSceneLoaded(scene);
}
