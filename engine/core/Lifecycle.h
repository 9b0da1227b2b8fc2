#pragma once
// Layers above the core keep things for components and nodes (timed sequences, timers, tweens). They hear
// here of the moments that end those things, so that the core never needs to know what they are.
namespace engine {

class Component;
class Node;

class LifecycleListener {
  public:
    // Just before the component's deactivated callback.
    virtual void ComponentDeactivating(Component&) {}
    // Just before the component's destroyed callback (it runs even for a component never created).
    virtual void ComponentDestroying(Component&) {}
    // The component is freed with its node, whatever state it is in.
    virtual void ComponentFreed(Component&) {}
    // The node is freed (its destructor runs).
    virtual void NodeFreed(Node&) {}

  protected:
    // Listeners live for the whole program and are never deleted through this interface.
    ~LifecycleListener() = default;
};

class Lifecycle {
  public:
    // Adds a listener for the rest of the program; adding one twice adds it once.
    static void Listen(LifecycleListener& l);

    static void ComponentDeactivating(Component& c);
    static void ComponentDestroying(Component& c);
    static void ComponentFreed(Component& c);
    static void NodeFreed(Node& n);
};

}  // namespace engine
