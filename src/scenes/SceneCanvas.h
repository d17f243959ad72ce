#pragma once
// The root canvas of the title, the picture book and the ending. A scene loaded ahead stays beneath the
// scene on screen (drawn through its own camera, which sits under the others); once the scene changer
// has started it, it draws over the screen at `_sortingOrder`, above a town loaded ahead behind it.
// The switch waits for the end of the frame, so the page turn's picture of the old scene never holds it.
#include "platform/Object.h"
#include "platform/Task.h"

class SceneCanvas : public engine::ComponentT<SceneCanvas> {
  public:
    int _sortingOrder = 10;

    bool onTop() const { return _onTop; }
    // Draws over the screen from now on.
    void ComeUp();

    void OnEnable() override;
    std::string_view TypeName() const override { return "SceneCanvas"; }
    static void Register();

  private:
    engine::Task WaitForStart();
    bool _onTop = false;
};
