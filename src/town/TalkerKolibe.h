#pragma once
// Kolibe's talker: her faces are child objects, each with its own animator; the picture-book faces
// speak through the picture-book balloon, the drone face through the balloon of its own child.
#include <string>

#include "platform/Tween.h"
#include "town/Talker.h"

namespace engine {
class Animator;
}

class TalkerKolibe : public engine::ComponentT<TalkerKolibe, Talker> {
  public:
    TalkFukidasi* _ehonFukidasi = nullptr;
    TalkFukidasi* _orgFukidasi = nullptr;
    engine::Animator* _animation = nullptr;

    void Talk(const std::string& text, bool autoHide, bool large = false) override;
    void Stop() override;
    engine::Task WaitAction(std::string face) override;
    // Seconds the mouth moves for a line: a tenth of its letters, at most two.
    static double TalkSeconds(const std::string& text);

    void Awake() override;
    static void Register();

  private:
    // The pending close of the mouth; a new line closes it first and starts its own.
    engine::Tween _mouth;
};
