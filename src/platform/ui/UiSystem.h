#pragma once
// The UI system on the frame loop: at frame start it drains the device's input queue into pointer
// events, key states and text input; at render time it lays out and draws every active canvas and
// world sprite into the device.
//
// Drawing order (and, reversed, hit-testing order):
//   1. cameras in ascending depth; each draws its world sprites and its camera-mode canvases,
//      merged by sorting order (ties: enable order);
//   2. overlay canvases by sorting order.
// Inside a canvas, children draw after their parent, in sibling order. A nested canvas with
// overrideSorting draws as a canvas of its own. Canvas groups multiply alpha; a group with
// blocksRaycasts off makes everything below it transparent to the pointer.
#include <functional>
#include <optional>
#include <vector>

#include "platform/Math.h"
#include "platform/NotificationList.h"
#include "platform/render/InputEvent.h"

namespace engine {
class GameObject;
class RenderDevice;
class Collider2D;
}  // namespace engine

namespace engine::ui {

class Camera;
class Canvas;
class Graphic;
class SpriteRenderer;

// Hooks the UI into Engine::onFrameStart and Engine::onRender, drawing into `device`. Installing
// again replaces the previous installation. Call UninstallUi before the device goes away.
void InstallUi(RenderDevice& device);
void UninstallUi();
// The device of the installation, or null.
RenderDevice* UiDevice();

// Installs for a scope (tests).
class ScopedUi {
public:
    explicit ScopedUi(RenderDevice& device) { InstallUi(device); }
    ~ScopedUi() { UninstallUi(); }
    ScopedUi(const ScopedUi&) = delete;
    ScopedUi& operator=(const ScopedUi&) = delete;
};

struct RaycastHit {
    GameObject* object = nullptr;
    Graphic* graphic = nullptr;         // UI hits
    SpriteRenderer* sprite = nullptr;   // world hits by bounds
    Collider2D* collider = nullptr;     // world hits by collider
    Camera* camera = nullptr;           // the camera for world and camera-mode hits
    bool world() const { return graphic == nullptr; }
};

struct UiFrameStats {
    int canvases = 0;
    int graphics = 0;  // drawn
    int sprites = 0;
    int layoutPasses = 0;
};

class UiSystem {
public:
    static bool installed();
    // Everything under the screen point (design units, y up), topmost first. Canvas groups that do
    // not block raycasts, graphics without raycastTarget and clipped-away parts are left out.
    static std::vector<RaycastHit> RaycastAll(Vec2 screenPoint);
    static std::optional<RaycastHit> Raycast(Vec2 screenPoint);
    // Where an object's centre is on the screen (y up): a UI rectangle through its canvas, a world
    // object through the camera that sees it (collider or sprite bounds). None when not on any.
    static std::optional<Vec2> ScreenPointOf(const GameObject& object);
    // A screen point (y up) in the local space of a UI rectangle (through its canvas); none when
    // the rectangle is on no canvas or is degenerate.
    static std::optional<Vec2> ScreenPointToLocal(const GameObject& rectObject, Vec2 screenPoint);

    // Runs the layout of every active canvas now (LayoutRebuilder does it for one subtree).
    static void UpdateLayout();
    // One frame's drawing, as onRender does it (with BeginFrame, without Present).
    static void Render();
    // Drains the device queue as onFrameStart does.
    static void ProcessInput();

    // The colour the screen is cleared to before the first camera.
    static Color clearColor();
    static void SetClearColor(Color c);
    // Present each frame after the end-of-frame tasks (the game's loop); off by default, for
    // tests and callers that present themselves.
    static void SetPresent(bool present);
    // Draw each frame (on by default). Off, a frame still runs transitions and layout but sends nothing
    // to the device: player programs run long games fast and draw only the frame they photograph.
    static void SetDrawing(bool drawing);

    // The Escape key (the device's back key).
    static NotificationList<>& onBackKey();
    // Every device event, after the UI handled it (window, focus, app life).
    static NotificationList<const InputEvent&>& onDeviceEvent();

    static const UiFrameStats& stats();
    // The pointer's current data (for tests and tools); null when that pointer was never seen.
    static const struct PointerEventData* pointer(int pointerId = 0);
};

// Key and pointer state of this frame, for code that polls.
class Input {
public:
    static bool GetKey(Key k);
    static bool GetKeyDown(Key k);  // went down during this frame's input
    static bool GetKeyUp(Key k);
    static bool GetMouseButton(int button = 0);  // 0 left (and touch), 1 right, 2 middle
    static bool GetMouseButtonDown(int button = 0);
    static bool GetMouseButtonUp(int button = 0);
    static Vec2 mousePosition();  // screen, y up
    static int touchCount();
};

}  // namespace engine::ui
