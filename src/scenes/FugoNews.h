#pragma once
// The tablet on the title's shelf: FUGO NEWS, a gossip site of the City. A strip of three pages slides
// sideways: the top menu of articles, the page of a feature issue or the editor's note, and the page of
// a shop article. A feature and a shop article share one issue page, moved to the page it is read on.
#include <string>
#include <string_view>
#include <vector>

#include "platform/Object.h"

class SlumTextView;
class UIView;
namespace engine::ui {
class CanvasGroup;
}

class FugoNews : public engine::ComponentT<FugoNews> {
  public:
    static constexpr float kPageWidth = 750;
    static constexpr std::string_view kTweenId = "FugoNews";

    engine::RectTransform* _home = nullptr;
    std::vector<engine::GameObject*> _issueParents;
    SlumTextView* _title = nullptr;
    SlumTextView* _newsText = nullptr;
    std::vector<engine::GameObject*> _photos;
    engine::GameObject* _extraPage = nullptr;
    std::vector<engine::ui::CanvasGroup*> _thankyou;
    UIView* _fade = nullptr;
    UIView* _backButton = nullptr;
    engine::GameObject* _websiteBanner = nullptr;
    // The official website the banner opens.
    std::string _websiteURL;

    FugoNews() = default;
    FugoNews(const FugoNews& o)
        : ComponentT(o),
          _home(o._home),
          _issueParents(o._issueParents),
          _title(o._title),
          _newsText(o._newsText),
          _photos(o._photos),
          _extraPage(o._extraPage),
          _thankyou(o._thankyou),
          _fade(o._fade),
          _backButton(o._backButton),
          _websiteBanner(o._websiteBanner),
          _websiteURL(o._websiteURL) {}

    void OnClick(engine::GameObject* click);
    void SetPage(int page, bool scrollReset, bool animation);
    void SetTopPage();
    void ShowPage(bool issue, bool editor);
    void SetIssues(const std::string& issueName, int pageGroup);
    void ShowContentsWithFade(engine::GameObject* page);
    void RemakeLayout(engine::GameObject* child);

    int page() const { return _page; }
    engine::GameObject* issuePage() const { return _issuePage; }
    engine::GameObject* editorNote() const { return _editorNote; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnMessage(std::string_view message, const engine::MessageArg& arg) override;

    static void Register();

  private:
    engine::Task RemakeLayoutUpward(engine::GameObject* child);

    std::vector<engine::ui::CanvasGroup*> _pages;
    engine::GameObject* _issuePage = nullptr;
    engine::GameObject* _editorNote = nullptr;
    int _page = 1;
};
