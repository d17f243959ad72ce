#pragma once
// For animated objects: events placed in animation clips reach it as the messages "AnimationEvent"
// and "PlaySE" with a text argument. An animation event X becomes the message "On" + X sent up
// through the object's parents with the object as argument; PlaySE plays the effect X.
#include <string_view>

#include "platform/Object.h"

class AnimationHelper : public engine::ComponentT<AnimationHelper> {
  public:
    void AnimationEvent(std::string_view eventName);
    void PlaySE(std::string_view eventName);

    void OnMessage(std::string_view message, const engine::MessageArg& arg) override;
    std::string_view TypeName() const override { return "AnimationHelper"; }
};
