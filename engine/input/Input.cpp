// Input state: fed events become this frame's touches and keys at the frame's start.
#include "engine/input/Input.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

#include "engine/core/Resets.h"

namespace engine {

// As with the tweens, the initializer is what matters: it puts Input::Reset among the functions
// that Resets holds.
[[maybe_unused]] static const bool joinedInputResets = Resets::Join(&Input::Reset);
namespace {

using EventKind = InputEvent::Kind;

// Finger ids and keys share the id field, so an id means something only together with its kind.
struct Event {
    EventKind kind;
    int id = 0;  // finger id, or the key
    Vec2 pos{};
};

// held lasts from press to release; pressed and released are edges that last one frame.
struct KeyState {
    bool held = false, pressed = false, released = false;
};

struct InputState {
    // Fed events wait here until BeginFrame, so what the game reads does not change in the middle
    // of a frame.
    std::vector<Event> queue;
    std::vector<Touch> touches;
    std::array<KeyState, static_cast<size_t>(Key::Count)> keys{};
    std::function<void(const InputEvent&)> observer;
    // Drops live events as they are fed, while replayed ones still pass.
    bool liveBlocked = false;
    bool blocked = false;  // a modal overlay covers the game
};

InputState& St() {
    static InputState s;
    return s;
}

bool IsTouch(EventKind k) {
    return k == EventKind::TouchDown || k == EventKind::TouchMove || k == EventKind::TouchUp;
}

Touch* FindTouch(int id) {
    // The pointer leads into the vector, so it is good only until a touch is added or erased.
    for (auto& t : St().touches)
        if (t.id == id) return &t;
    return nullptr;
}

KeyState* FindKey(Key k) {
    auto i = static_cast<size_t>(k);
    // A negative value turns into a huge index and is refused here too.
    if (k == Key::Unknown || i >= St().keys.size()) return nullptr;
    return &St().keys[i];
}

// What one frame showed is over: lifted fingers go, the rest rest, key edges clear.
void Settle() {
    auto& s = St();
    // Runs at both ends of a frame. A second run in a row changes nothing.
    std::erase_if(s.touches, [](const Touch& t) { return t.phase == TouchPhase::Ended; });
    for (auto& t : s.touches) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {};
    }
    for (auto& k : s.keys) k.pressed = k.released = false;
}

// Applies one event, or returns false when the finger or key already changed this frame and the event must
// wait for the next one (a press and its release fed between two frames must both be seen).
bool Apply(const Event& e) {
    auto& s = St();
    if (IsTouch(e.kind)) {
        Touch* t = FindTouch(e.id);
        // A finger that began or ended this frame takes no further event until Settle has run.
        bool changed = t && (t->phase == TouchPhase::Began || t->phase == TouchPhase::Ended);
        switch (e.kind) {
            case EventKind::TouchDown:
                if (!t) {
                    s.touches.push_back(Touch{e.id, TouchPhase::Began, e.pos, {}});
                    return true;
                }
                // The finger lifted in this same frame. On the next one Settle has removed it, and
                // the press starts a new touch.
                if (changed) return false;
                [[fallthrough]];  // a second press of a finger that is down is a move
            case EventKind::TouchMove:
                if (!t) return true;  // a move of no finger is noise
                if (changed) return false;
                // Several moves in one frame add up: from 10 to 13 to 18 gives a delta of 8.
                t->deltaPosition += e.pos - t->position;
                t->position = e.pos;
                if (t->deltaPosition.SqrLength() > 0) t->phase = TouchPhase::Moved;
                return true;
            case EventKind::TouchUp:
                if (!t) return true;
                // A finger that moved this frame lifts on the next, so a reader of Moved sees where it went.
                if (t->phase != TouchPhase::Stationary) return false;
                t->deltaPosition += e.pos - t->position;
                t->position = e.pos;
                t->phase = TouchPhase::Ended;
                return true;
            default:
                return true;
        }
    }
    KeyState* k = FindKey(static_cast<Key>(e.id));
    // An unknown key counts as applied, or its event would wait in the queue forever.
    if (!k) return true;
    if (e.kind == EventKind::KeyDown) {
        // The key was released this frame; pressing it again now would show both edges at once, so
        // the press waits.
        if (k->released) return false;
        if (!k->held) k->held = k->pressed = true;  // key repeat gives no second press
    } else {
        if (k->pressed) return false;
        // A release without a press before it makes no edge.
        if (k->held) {
            k->held = false;
            k->released = true;
        }
    }
    return true;
}

void Queue(EventKind kind, int id, Vec2 pos) {
    auto& s = St();
    s.queue.push_back(Event{kind, id, pos});
    // The observer hears of an event when it is queued, not when a frame applies it, and hears
    // replayed events too.
    if (s.observer) s.observer(InputEvent{kind, id, pos});
}

void FeedLive(EventKind kind, int id, Vec2 pos = {}) {
    // A blocked event is gone: it is not kept for later and the observer does not see it.
    if (!St().liveBlocked) Queue(kind, id, pos);
}

}  // namespace

// Turns the queue into this frame's state. Once an event has to wait, later ones of the same
// finger or key wait as well. Down, up, down of one key therefore spreads over three frames, one
// event in each, while other keys and fingers go ahead.
void Input::BeginFrame() {
    auto& s = St();
    Settle();
    std::vector<Event> waiting;
    std::vector<std::pair<bool, int>>
        blocked;  // (is touch, id): later events of these wait to keep their order
    for (const Event& e : s.queue) {
        // The flag keeps finger 4 apart from a key whose value is 4.
        std::pair<bool, int> who{IsTouch(e.kind), e.id};
        if (std::find(blocked.begin(), blocked.end(), who) != blocked.end() || !Apply(e)) {
            waiting.push_back(e);
            if (std::find(blocked.begin(), blocked.end(), who) == blocked.end()) blocked.push_back(who);
        }
    }
    // Replaced only after the loop, which still walks the old queue.
    s.queue = std::move(waiting);
}

void Input::EndFrame() {
    Settle();
}

int Input::PointerTouchCount() {
    return static_cast<int>(St().touches.size());
}

const Touch& Input::PointerTouch(int i) {
    // Static, so the reference returned for a bad index stays valid.
    static const Touch none{};
    auto& t = St().touches;
    return i >= 0 && i < static_cast<int>(t.size()) ? t[static_cast<size_t>(i)] : none;
}

int Input::TouchCount() {
    // The game sees no touches while blocked; the Pointer functions ignore the block and still
    // report them.
    return St().blocked ? 0 : PointerTouchCount();
}

const Touch& Input::GetTouch(int i) {
    // An index of -1 is out of range, so a blocked caller gets the empty touch.
    return PointerTouch(St().blocked ? -1 : i);
}

bool Input::KeyPressed(Key k) {
    auto* s = FindKey(k);
    return s && !St().blocked && s->pressed;
}
bool Input::KeyHeld(Key k) {
    auto* s = FindKey(k);
    return s && !St().blocked && s->held;
}
bool Input::KeyReleased(Key k) {
    auto* s = FindKey(k);
    return s && !St().blocked && s->released;
}

bool Input::UiKeyPressed(Key k) {
    auto* s = FindKey(k);
    // Unlike KeyPressed this ignores the block, so an overlay can read keys that are hidden from
    // the game.
    return s && s->pressed;
}

void Input::SetBlocked(bool on) {
    St().blocked = on;
}
bool Input::Blocked() {
    return St().blocked;
}

void Input::FeedTouchDown(int id, Vec2 screen) {
    FeedLive(EventKind::TouchDown, id, screen);
}
void Input::FeedTouchMove(int id, Vec2 screen) {
    FeedLive(EventKind::TouchMove, id, screen);
}
void Input::FeedTouchUp(int id, Vec2 screen) {
    FeedLive(EventKind::TouchUp, id, screen);
}
void Input::FeedKeyDown(Key k) {
    FeedLive(EventKind::KeyDown, static_cast<int>(k));
}
void Input::FeedKeyUp(Key k) {
    FeedLive(EventKind::KeyUp, static_cast<int>(k));
}

void Input::Feed(const InputEvent& e) {
    FeedLive(e.kind, e.id, e.screen);
}
void Input::FeedReplayed(const InputEvent& e) {
    // Goes round the live block, so a replay can run while real input is shut out.
    Queue(e.kind, e.id, e.screen);
}
void Input::SetObserver(std::function<void(const InputEvent&)> observer) {
    St().observer = std::move(observer);
}
void Input::SetLiveInputBlocked(bool blocked) {
    St().liveBlocked = blocked;
}

void Input::Reset() {
    // Replaces everything at once: the observer and both blocks go along with the queue, touches
    // and keys.
    St() = InputState{};
}

std::string_view KeyName(Key k) {
    // Static storage, because the returned view points into it. The offsets need A to Z and Num0
    // to Num9 to be consecutive in Key.
    static const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    static const std::string digits = "0123456789";
    const int i = static_cast<int>(k);
    if (k >= Key::A && k <= Key::Z)
        return std::string_view(letters).substr(static_cast<size_t>(i - static_cast<int>(Key::A)), 1);
    if (k >= Key::Num0 && k <= Key::Num9)
        return std::string_view(digits).substr(static_cast<size_t>(i - static_cast<int>(Key::Num0)), 1);
    switch (k) {
        case Key::Up:
            return "UP";
        case Key::Down:
            return "DOWN";
        case Key::Left:
            return "LEFT";
        case Key::Right:
            return "RIGHT";
        case Key::Space:
            return "SPACE";
        case Key::Escape:
            return "ESCAPE";
        case Key::Enter:
            return "ENTER";
        case Key::Backspace:
            return "BACKSPACE";
        case Key::Tab:
            return "TAB";
        default:
            return "UNKNOWN";
    }
}

Key KeyFromName(std::string_view name) {
    std::string n;
    // Makes the lookup ignore case. The cast is needed because toupper is undefined for negative
    // char values.
    for (char c : name) n += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (n.size() == 1) {
        char c = n[0];
        if (c >= 'A' && c <= 'Z') return static_cast<Key>(static_cast<int>(Key::A) + (c - 'A'));
        if (c >= '0' && c <= '9') return static_cast<Key>(static_cast<int>(Key::Num0) + (c - '0'));
        if (c == ' ') return Key::Space;
        return Key::Unknown;
    }
    struct Named {
        std::string_view name;
        Key key;
    };
    // Some keys have two names, such as ESC and ESCAPE, so parsing accepts more than KeyName
    // returns.
    static constexpr Named kNames[] = {
        {"UP", Key::Up},        {"DOWN", Key::Down},     {"LEFT", Key::Left},           {"RIGHT", Key::Right},
        {"SPACE", Key::Space},  {"ESCAPE", Key::Escape}, {"ESC", Key::Escape},          {"ENTER", Key::Enter},
        {"RETURN", Key::Enter}, {"TAB", Key::Tab},       {"BACKSPACE", Key::Backspace}, {"F1", Key::F1},
    };
    for (auto& k : kNames)
        if (k.name == n) return k.key;
    // Takes NUM7 as well as the plain 7 handled above. The length is tested first, so n[3] exists.
    if (n.size() == 4 && n.starts_with("NUM") && n[3] >= '0' && n[3] <= '9')
        return static_cast<Key>(static_cast<int>(Key::Num0) + (n[3] - '0'));
    return Key::Unknown;
}

Key KeyFromSdlKeycode(int32_t sym) {
    // SDL's letter keycodes are the lowercase character codes in order, so SDLK_c lies 2 past
    // SDLK_a and gives the key 2 past Key::A.
    if (sym >= SDLK_a && sym <= SDLK_z) return static_cast<Key>(static_cast<int>(Key::A) + (sym - SDLK_a));
    if (sym >= SDLK_0 && sym <= SDLK_9) return static_cast<Key>(static_cast<int>(Key::Num0) + (sym - SDLK_0));
    switch (sym) {
        case SDLK_UP:
            return Key::Up;
        case SDLK_DOWN:
            return Key::Down;
        case SDLK_LEFT:
            return Key::Left;
        case SDLK_RIGHT:
            return Key::Right;
        case SDLK_SPACE:
            return Key::Space;
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:  // a phone's back key
            return Key::Escape;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return Key::Enter;
        case SDLK_BACKSPACE:
            return Key::Backspace;
        case SDLK_TAB:
            return Key::Tab;
        case SDLK_F1:
            return Key::F1;
        default:
            return Key::Unknown;
    }
}

}  // namespace engine
