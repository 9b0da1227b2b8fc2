#pragma once
// Walking the UI without a pointer: a focus that steps between buttons in the pressed direction, a confirm
// that presses the focused button and a back that presses the screen's back or close button.
//
// The game decides what can be walked by putting a UiFocusable on it. Of those, the navigator only ever takes
// what a tap at its middle would reach right now: a panel over a screen, a dimmer or a modal overlay hides
// what lies beneath from the keys exactly as it does from the finger, and an inactive screen has nothing to
// walk. The focus shows once a walking key is pressed and goes away when a finger (or the mouse) touches the
// screen. When the focused button goes (its panel closed), the focus returns to the button that was pressed
// to open it, if that can be reached again; else it lands on the screen's first button.
//
// Keys: the arrows or W A S D move, Enter or space confirms, Escape, Backspace or B goes back. A gamepad's
// d-pad, A and B arrive as W A S D, space and B (engine/app/Gamepad.h), so it walks the same menus.
#include <vector>

#include "engine/core/Node.h"
#include "engine/ui/Ui.h"

namespace engine {

class UiFocusable : public Behaviour<UiFocusable> {
  public:
    bool walk = true;  // the focus can rest on it (a button)
    bool back =
        false;  // a back press taps it: the screen's back or close button, or a background that closes
    // Where the focus lands when its screen or panel opens (else the button nearest the middle).
    bool first = false;
    // A tap on a cover drawn among its siblings still reaches it: the cover's click handler finds what lies
    // beneath (a dimmer over a grid of items that picks the item tapped through it).
    bool throughCover = false;
    // Where a step that way goes when that button can take the focus (a map walked along its way rather than
    // by where its buttons lie); unset or unreachable, the nearest button that way.
    Handle<UiButton> up, down;
};

enum class FocusStep { Up, Down, Left, Right };

// Lives on a canvas root of its own drawn above the screens; it draws the focus frame there.
class UiNavigator : public Behaviour<UiNavigator> {
  public:
    Color color{1.0f, 0.86f, 0.2f, 1};
    float thickness = 8;                         // canvas units
    float margin = 12;                           // between the button's edge and the frame
    Color edgeColor{0.05f, 0.06f, 0.16f, 0.9f};  // a thin dark line along both sides of the frame
    float edge = 3;                              // canvas units

    // The open navigator, or nullptr.
    static UiNavigator* Current();
    // True when some walkable button can take the focus now: the walking keys belong to the menus, not to
    // whatever else reads them (the game's debug keys).
    static bool Walking();
    // The buttons the focus can rest on now, in drawing order (bottom first).
    static std::vector<UiButton*> Targets();
    // Where the focus goes from `from` stepping `step` among `targets`: the button its mark links that way,
    // else the nearest one on that side, lying off the straight line counting double. nullptr when none
    // lies that way.
    static UiButton* Neighbour(const UiButton& from, FocusStep step, const std::vector<UiButton*>& targets);

    UiButton* focused() const;  // nullptr while the focus does not show (or its button cannot be reached)
    void Step(FocusStep step);
    void Confirm();
    void Back();
    void Hide();

  protected:
    void OnCreate() override;
    void OnDestroy() override;
    void OnFrame() override;
    void OnLateFrame() override;

  private:
    // Engages on the first walking key, keeps the focus on a button that can still be reached, and finds the
    // screen's first one when it cannot.
    UiButton* Settle();
    void Focus(UiButton* b);
    void DrawFrame();

    bool engaged_ = false;
    Handle<UiButton> focus_;  // empty once the button is gone; checked against this frame's reachable buttons
    // The buttons pressed that are still shown, latest last: when the focus loses its button (a panel it
    // opened closes), it goes back to the latest of them that can be reached again.
    std::vector<Handle<UiButton>> pressed_;
    std::vector<Handle<UiButton>> walkSeen_;  // what could be walked when last looked
    Node* frame_[8] = {};                     // the four edges, then the four bars of the frame over them
};

}  // namespace engine
