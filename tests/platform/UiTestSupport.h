/*
 * Pointer and mouse events end up as text lines in one static log, which lets a test compare the
 * order of events across several objects. The fixture creates the headless device, installs the UI
 * on it and empties that log, so each test starts with a fresh bench. Tests build their objects
 * with the fixture's helpers, then step the driver, since queued input and layout are handled by a
 * frame. Positions are given in screen units with y up, on a screen of 1920 by 1080.
 */
#pragma once
// A UI test bench: the headless engine driver, the headless render device with the UI installed,
// and small builders for canvases, images and sprites.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Engine.h"
#include "platform/HeadlessDriver.h"
#include "platform/Object.h"
#include "platform/render/RenderDevice.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/World.h"

namespace uitest {

using namespace engine;
using namespace engine::ui;

// Writes every pointer event it receives as "<event> <object>" into a shared log.
class Recorder : public ComponentT<Recorder>,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IPointerClickHandler,
                 public IPointerEnterHandler,
                 public IPointerExitHandler {
public:
    // The log lives in a function so that it exists on first use and can be shared by the
    // recorders without a definition elsewhere. It outlives a test, so leftovers must be cleared
    // between tests.
    static std::vector<std::string>& Log() {
        static std::vector<std::string> log;
        return log;
    }
    void OnPointerDown(PointerEventData&) override { Log().push_back("down " + name()); }
    void OnPointerUp(PointerEventData&) override { Log().push_back("up " + name()); }
    void OnPointerClick(PointerEventData&) override { Log().push_back("click " + name()); }
    void OnPointerEnter(PointerEventData&) override {
        if (logHover) Log().push_back("enter " + name());
    }
    void OnPointerExit(PointerEventData&) override {
        if (logHover) Log().push_back("exit " + name());
    }
    // Off by default, as hover events would otherwise mix into the press and click sequences that
    // tests compare line by line.
    bool logHover = false;
};

class DragRecorder : public ComponentT<DragRecorder>,
                     public IBeginDragHandler,
                     public IDragHandler,
                     public IEndDragHandler {
public:
    void OnBeginDrag(PointerEventData& e) override {
        Recorder::Log().push_back("begindrag " + name());
        start = e.position;
    }
    void OnDrag(PointerEventData& e) override {
        Recorder::Log().push_back("drag " + name());
        last = e.position;
    }
    void OnEndDrag(PointerEventData&) override { Recorder::Log().push_back("enddrag " + name()); }
    Vec2 start, last;
};

class MouseRecorder : public ComponentT<MouseRecorder>, public IMouseHandler {
public:
    void OnMouseDown() override { Recorder::Log().push_back("mousedown " + name()); }
    void OnMouseUpAsButton() override { Recorder::Log().push_back("mouseupasbutton " + name()); }
    void OnMouseUp() override { Recorder::Log().push_back("mouseup " + name()); }
};

class UiTest : public ::testing::Test {
protected:
    // The UI is built on the device, so the device member must be declared before it: members are
    // initialised in declaration order, whatever this list says, and destroyed in reverse, which
    // takes the UI down first.
    UiTest() : device(MakeHeadlessRenderDevice()), ui(*device) { Recorder::Log().clear(); }

    GameObject* MakeCanvas(const std::string& name, int order = 0, RenderMode mode = RenderMode::Overlay) {
        GameObject* g = GameObject::Create(name);
        auto* c = g->AddComponent<Canvas>();
        c->sortingOrder = order;
        c->renderMode = mode;
        g->AddComponent<GraphicRaycaster>();
        return g;
    }
    // An image of `size` whose centre sits at `centre` on the screen (y up), anchored in the middle.
    GameObject* MakeImage(GameObject* parent, const std::string& name, Vec2 centre, Vec2 size = {100, 100}) {
        GameObject* g = GameObject::Create(name, parent);
        RectTransform& t = g->transform();
        t.sizeDelta = size;
        auto it = centres.find(parent);
        // The position is relative to the parent's centre. Only images made here have a recorded
        // centre; other parents, such as canvases and plain groups, are taken to sit at (960,
        // 540). An icon at (1500, 300) under an image at (1300, 300) gets (200, 0).
        t.anchoredPosition = centre - (it == centres.end() ? Vec2{960, 540} : it->second);
        centres[g] = centre;
        g->AddComponent<ui::Image>();
        return g;
    }
    std::vector<std::string> TakeLog() {
        // Copied before clearing, so the next call returns only what happened since this one.
        auto l = Recorder::Log();
        Recorder::Log().clear();
        return l;
    }
    void Press(InputEventType type, Vec2 screen, int id = 0, PointerType pt = PointerType::Mouse) {
        // Events carry design coordinates, so the screen point is converted first. The step that
        // follows gives each press or release a frame of its own.
        device->PushEvent(InputEvent::Pointer(type, Screen::ToDesign(screen), id, pt));
        driver.Step();
    }

    std::map<GameObject*, Vec2> centres;  // screen centres of the images made here
    HeadlessDriver driver;
    std::unique_ptr<RenderDevice> device;
    ScopedUi ui;
};

}  // namespace uitest
