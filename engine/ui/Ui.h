#pragma once
// The UI toolkit. A Canvas node is laid over the camera: one canvas unit is 0.01 world units, so the 720x1280
// reference canvas covers exactly the 7.2 x 12.8 play field and every UI node has a world position like any
// other. A UI node's local position is its pivot point in its parent's space; UiRect gives it a size and a
// pivot. UI is drawn after the world, in tree order (later siblings on top); pointer input goes to the
// topmost element under the pointer. The UI works at time scale 0 (it runs on real time).
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Node.h"
#include "engine/render/Sprite.h"

namespace engine {

class Canvas : public Behaviour<Canvas> {
  public:
    Vec2 referenceResolution{720, 1280};
    static constexpr float kWorldPerUnit = 0.01f;
    int sortingOrder = 0;  // canvases draw in this order
};

class UiRect : public Behaviour<UiRect> {
  public:
    Vec2 size{100, 100};
    Vec2 pivot{0.5f, 0.5f};
    UiRect() = default;
    explicit UiRect(Vec2 s, Vec2 p = {0.5f, 0.5f}) : size(s), pivot(p) {}
    // Corners in this node's own space (canvas units).
    Vec2 Min() const { return {-pivot.x * size.x, -pivot.y * size.y}; }
    Vec2 Max() const { return {(1 - pivot.x) * size.x, (1 - pivot.y) * size.y}; }
    // Places the node so that its pivot sits at `anchor` (0..1 in the parent's rect) plus `offset` canvas
    // units.
    void Anchor(Vec2 anchor, Vec2 offset = {});
    // Honours the node's world rotation and scale (a pressed button grows).
    bool ContainsWorld(Vec2 worldPoint) const;
    // The middle of the rect in world units (where a scripted click lands).
    Vec2 CenterWorld() const;
};

enum class TextAlign { Left, Center, Right };
enum class TextVAlign { Top, Middle, Bottom };

class UiText : public Behaviour<UiText> {
  public:
    std::string text;
    float fontSize = 36;  // canvas units
    Color color{};
    TextAlign align = TextAlign::Center;
    TextVAlign valign = TextVAlign::Middle;
    bool bold = true;
    Color outlineColor{0, 0, 0, 0.85f};
    float outlineWidth = 0;  // canvas units; 0 for none
    bool raycastTarget = false;
    // One line that shrinks to its rect's width instead of wrapping: a number that outgrows its plate stays
    // one readable number rather than breaking between two digits.
    bool fitWidth = false;
    // Wrapped lines that shrink until they fit their rect's height: a long line of help stays whole inside
    // its room instead of running over what lies below it.
    bool fitHeight = false;

    UiText() = default;
    explicit UiText(std::string t, float size = 36) : text(std::move(t)), fontSize(size) {}
    void SetText(std::string t) { text = std::move(t); }
};

class UiImage : public Behaviour<UiImage> {
  public:
    SpriteRef sprite;
    Color color{};
    bool raycastTarget = true;
    bool preserveAspect = false;
    // Horizontal fill 0..1 (bars); 1 draws the whole picture.
    float fillAmount = 1;

    UiImage() = default;
    explicit UiImage(SpriteRef s) : sprite(std::move(s)) {}
    void SetSprite(SpriteRef s) { sprite = std::move(s); }
    // Sets the node's UiRect size to the sprite's native size in canvas units.
    void SetNativeSize();
};

class UiButton : public Behaviour<UiButton> {
  public:
    bool interactable = true;
    Color pressedTint{0.8f, 0.8f, 0.8f, 1};
    Color disabledTint{0.55f, 0.55f, 0.6f, 0.85f};
    SpriteRef disabledSprite;  // optional look for a disabled button

    using Listener = std::function<void()>;
    void AddListener(Listener l) { listeners_.push_back(std::move(l)); }
    void RemoveAllListeners() { listeners_.clear(); }
    int ListenerCount() const { return static_cast<int>(listeners_.size()); }
    // What a click does when it reaches the button (routing checks interactable first).
    void Click();
    bool pressed() const { return pressed_; }
    void SetPressed(bool p) { pressed_ = p; }
    // The label text of the button: its first UiText on itself or below.
    std::string Label() const;

  private:
    std::vector<Listener> listeners_;
    bool pressed_ = false;
};

// A vertical scroll view: dragging moves `content` inside the viewport node, with inertia when released.
class UiScroll : public Behaviour<UiScroll> {
  public:
    Handle<Node> content;
    bool inertia = true;
    float decelerationRate = 0.135f;  // fraction of speed kept per second
    float velocity = 0;               // canvas units per second
    // The content's local y is kept between these (set from the content height at build time).
    float minY = 0, maxY = 0;

    void BeginDrag(Vec2 worldPoint);
    void Drag(Vec2 worldPoint);
    void EndDrag();
    bool dragging() const { return dragging_; }

  protected:
    void OnFrame() override;
    void OnDeactivate() override;

  private:
    float PointerY(Vec2 worldPoint) const;  // the pointer in the content's parent space
    void ClampContent();

    bool dragging_ = false;
    float grabPointerY_ = 0, grabContentY_ = 0;  // where the drag took hold
    float movedThisFrame_ = 0, dragVel_ = 0;
};

// Pointer events that reach a UI node and bubble up to the first ancestor with a receiver.
struct PointerEvent {
    Vec2 worldPosition{};
    Vec2 screenPosition{};
    Node* target = nullptr;  // the topmost element under the pointer (the object the press landed on)
};
struct PointerClickReceiver {
    virtual ~PointerClickReceiver() = default;
    virtual void OnPointerClick(const PointerEvent& e) = 0;
};

// Finding UI elements under a point, and routing presses and clicks (driven by the input system).
class UiRouter {
  public:
    // What a handle taken at a press names, if it is still in the current scene, active and not about to be
    // destroyed; else nullptr. Input routing asks the same of what it pressed.
    static Node* Reachable(const Handle<Node>& h);
    // The topmost active raycast target (image, text with raycastTarget, button) containing the world point.
    static Node* Pick(Vec2 worldPoint);
    // A press and release at a world point: the button under the pointer at release that was also pressed
    // gets the click, or the click bubbles from the picked node to the first PointerClickReceiver.
    static void PointerDown(Vec2 worldPoint, Vec2 screen);
    static void PointerMove(Vec2 worldPoint, Vec2 screen);
    static void PointerUp(Vec2 worldPoint, Vec2 screen);
    // Every active button in tree order (the scenario driver lists them); under a modal overlay, its own.
    static void ActiveButtons(std::vector<UiButton*>& out);
    // What a press on `n` reaches: its button, or its click receiver (on itself or the first ancestor with
    // one).
    static UiButton* ButtonOf(Node* n);
    static PointerClickReceiver* ReceiverOf(Node* n);
    // True while a press is held (a button, a scroll drag or any element).
    static bool PointerHeld();
    static void Reset();
    // How far (canvas units) a press must travel before it becomes a scroll drag.
    static constexpr float kDragThreshold = 8.0f;
};

}  // namespace engine
