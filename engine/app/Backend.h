#pragma once
// Where frames come from: a window on the real clock, or nothing at all on a fixed clock.
namespace engine {

class Backend {
  public:
    virtual ~Backend() = default;
    virtual bool headless() const = 0;
    // Takes the platform's events into the input queue. False once the player (or the system) asked to quit.
    virtual bool PollEvents() = 0;
    // The real seconds the coming frame covers.
    virtual float NextFrameDelta() = 0;
};

}  // namespace engine
