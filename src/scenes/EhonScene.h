#pragma once
// The picture book's page player: a full-page picture with a few lines of text under it, one row of
// the story's sheet per tap. It runs as the scene "絵本" reached by a page turn (at the end it turns
// into the town, or hands over to the ending page), as "絵本" opened on top of the running town for a
// conversation's part (at the end it turns itself away), and inside the title to re-read a part
// (memory mode: pages cross-fade, the end closes the view).
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Task.h"
#include "views/UIView.h"

namespace engine::ui {
class Camera;
class Image;
struct Sprite;
}  // namespace engine::ui

class EhonAtlas;
class EhonPages;
class EndingPage;
class SlumTextView;

class EhonScene : public engine::ComponentT<EhonScene, UIView> {
  public:
    static constexpr std::string_view kTweenId = "EhonScene";

    engine::ui::Image* _ehonPage = nullptr;   // with the overlays "差分a" and "差分b"
    engine::ui::Image* _ehonPage2 = nullptr;  // the picture fading in (memory mode)
    SlumTextView* _ehonText = nullptr;
    engine::ui::Image* _nextButton = nullptr;  // the image of the tap area "TapScreen"
    EhonPages* _ehonPages = nullptr;
    EndingPage* _endingAB = nullptr;
    engine::ui::Camera* _sceneCamera = nullptr;

    // True while a picture book is open (a conversation waits on it).
    static inline bool isOpened = false;

    EhonScene() = default;
    EhonScene(const EhonScene& o);

    bool isMemory() const { return _isMemory; }
    std::size_t rowsLeft() const { return _textList.size(); }

    // Memory mode: opens the view on the part `part` of the heroine's book ("1章-5") and reads it
    // from its first page; the end closes the view. Answers false outside the title.
    bool ShowMemory(std::string part);

    void Next(int order);
    void SetEhonContents();
    void SetPage(engine::ui::Image& ehonPage, const std::string& illustName);
    void SetDiffPage(std::shared_ptr<const engine::ui::Sprite> diff, const std::string& text);
    engine::ui::Image* SetDiffImage(engine::ui::Image& ehonPage, std::shared_ptr<const engine::ui::Sprite> diff);
    void Mekuri(const std::string& nextIllust, const std::string& nextText);
    void Fade(const std::string& nextIllust, const std::string& nextText);
    void End();
    void Skip();

    // The scene the book goes on into: the town (or its stand-in while it does not exist).
    static std::string TownScene();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnClick(engine::GameObject* click) override;
    std::string_view TypeName() const override { return "EhonScene"; }

    static void Register();

  private:
    engine::Task Prepare();
    engine::Task PagesIn();
    void ShowText(const std::string& text);
    void ClearText();
    std::string CurrentPicture() const;

    // Holds the pages of the sheet now in _textList, or only its first picture (the last hold of a
    // page lets it go).
    void HoldPages(bool wholeBook);

    std::deque<std::vector<std::string>> _textList;
    std::vector<std::string> _heldPages;
    const EhonAtlas* _illustrationsDiff = nullptr;
    bool _isMemory = false;
    bool _ended = false;
    std::optional<std::string> _memoryPart;
    std::optional<std::size_t> _skipHandler;
    engine::TaskHandle _prepare;
};
