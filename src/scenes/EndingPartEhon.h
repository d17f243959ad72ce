#pragma once
// The closing picture book of the ending: the book "絵本/ID/エンドC章-2" page by page, each text given
// the same extra reading time, so that the whole book fills 80 seconds.
#include <string>
#include <vector>

#include "platform/Object.h"
#include "platform/Task.h"

namespace engine::ui {
class Image;
}

class EhonPages;
class SlumTextView;

class EndingPartEhon : public engine::ComponentT<EndingPartEhon> {
  public:
    static constexpr const char* kSheet = "絵本/ID/エンドC章-2";
    static constexpr double kLength = 80;

    SlumTextView* _ehonTextEnding = nullptr;
    SlumTextView* _ehonTextMemory = nullptr;
    engine::ui::Image* _ehonImage = nullptr;
    EhonPages* _ehonPages = nullptr;
    float _startWait = 1;
    float _characterSpeed = 0.02f;
    float _mekuriWait = 0.2f;

    // The extra reading time of every text: (80 − (typing of all texts + page turns + picture pauses)) / rows.
    static double ExtraWait(const std::vector<std::string>& texts, const std::vector<std::string>& illusts,
                            double characterSpeed, double mekuriWait, double startWait);
    // Characters as the player counts them (a multi-byte letter is one).
    static int Length(const std::string& text);

    bool finished() const { return _finished; }
    SlumTextView* text() const { return _ehonText; }

    // The pages the closing book shows (EhonPages::Acquire them before it plays).
    static std::vector<std::string> Pages();

    void Show();
    void SetImage(const std::string& ehonNo);

    void Awake() override;
    void OnDisable() override;
    std::string_view TypeName() const override { return "EndingPartEhon"; }
    static void Register();

  private:
    engine::Task ViewEhon();
    SlumTextView* _ehonText = nullptr;
    bool _isMemory = false;
    bool _finished = false;
};
