/*
 * Routes messages by name: OnMessage accepts only a std::string argument and passes it to
 * AnimationEvent or PlaySE, while another message name or argument type has no effect.
 */
#include "views/AnimationHelper.h"

#include <string>

#include "sound/SoundManager.h"

void AnimationHelper::AnimationEvent(std::string_view eventName) {
    gameObject().SendMessageUpwards("On" + std::string(eventName), &gameObject());
}

void AnimationHelper::PlaySE(std::string_view eventName) {
    SoundManager::PlaySE(eventName, 1.0f);
}

void AnimationHelper::OnMessage(std::string_view message, const engine::MessageArg& arg) {
    const auto* text = std::get_if<std::string>(&arg);
    if (!text) return;
    if (message == "AnimationEvent")
        AnimationEvent(*text);
    else if (message == "PlaySE")
        PlaySE(*text);
}
