#pragma once
// The UI test bench of the engine plus what the view framework keeps in statics: every test starts
// with game time running, no back buttons, no tap listeners and the plain desktop screen.
#include <optional>
#include <string>
#include <vector>

#include "app/BrinwickEvent.h"
#include "app/BrinwickTime.h"
#include "app/SpeedManager.h"
#include "platform/UiTestSupport.h"
#include "views/DeviceScreen.h"
#include "views/OnClickHandler.h"
#include "views/SafeAreaAdjuster.h"
#include "views/ScreenHelper.h"
#include "views/UIView.h"

namespace viewtest {

using namespace uitest;

// Writes "<message> <name>" for every "OnClick" and "OnLongClick" that reaches its object.
class MessageLog : public ComponentT<MessageLog> {
  public:
    std::vector<std::string>* log = nullptr;
    void OnMessage(std::string_view message, const MessageArg& arg) override {
        if (!log) return;
        if (auto* g = std::get_if<GameObject*>(&arg))
            log->push_back(std::string(message) + " " + ((*g) ? (*g)->name() : "null"));
        else if (auto* s = std::get_if<std::string>(&arg))
            log->push_back(std::string(message) + " " + *s);
    }
};

class ViewTest : public UiTest {
  protected:
    ViewTest() { ResetStatics(); }
    ~ViewTest() override { ResetStatics(); }

    static void ResetStatics() {
        SpeedManager::Init();
        Brinwick::Event::OnUserAction.Clear();
        OnClickHandler::BackButtonList.clear();
        UIView::ResetNoForTests();
        DeviceScreen::SetSource(nullptr);
        DeviceScreen::Simulate(std::nullopt);
        ScreenHelper::Init();
        SafeAreaAdjuster::OnLayoutChanged.Clear();
        SafeAreaAdjuster::Adjusters.clear();
        UiSystem::onBackKey().Clear();
    }

    // A canvas that logs the click messages reaching it.
    GameObject* LoggedCanvas(const std::string& name, int order = 0) {
        GameObject* c = MakeCanvas(name, order);
        c->AddComponent<MessageLog>()->log = &messages;
        return c;
    }
    // A view: an image with a canvas group and a UIView (or a derived view).
    template <class View = UIView>
    View* MakeView(GameObject* parent, const std::string& name, Vec2 centre, Vec2 size = {400, 300}) {
        GameObject* g = MakeImage(parent, name, centre, size);
        g->AddComponent<CanvasGroup>();
        return g->AddComponent<View>();
    }
    OnClickHandler* MakeButton(GameObject* parent, const std::string& name, Vec2 centre,
                               Vec2 size = {120, 60}) {
        return MakeImage(parent, name, centre, size)->AddComponent<OnClickHandler>();
    }
    std::vector<std::string> TakeMessages() {
        auto m = messages;
        messages.clear();
        return m;
    }
    void Push(InputEventType type, Vec2 screen) {
        device->PushEvent(InputEvent::Pointer(type, Screen::ToDesign(screen)));
    }

    std::vector<std::string> messages;
};

}  // namespace viewtest
