#pragma once
// A fresh engine with the physics system in the frame loop, and small components that stand in for the game's
// projectiles, enemies and pickups.
#include <string>

#include "engine/core/Time.h"
#include "engine/physics/Physics2D.h"
#include "tests/engine/core/EngineFixture.h"

namespace engine::test {

// Writes every contact it hears as "T:<other collider's node path>" or "C:<...>".
class ContactLog : public Behaviour<ContactLog> {
  public:
    std::string events;
    int count = 0;
    std::function<void(ContactLog&, Collider2D&)> onContact;

    void OnTriggerBegin(Collider2D& other) override { Note("T:", other); }
    void OnCollisionBegin(Collider2D& other) override { Note("C:", other); }

  private:
    void Note(const char* kind, Collider2D& other) {
        events += (events.empty() ? "" : " ") + std::string(kind) + other.node().Path();
        ++count;
        if (onContact) onContact(*this, other);
    }
};

// Moves its node by hand every physics step, the way the game moves bullets and enemies.
class Mover : public Behaviour<Mover> {
  public:
    Vec2 velocity{};
    float growth = 0;  // scale added per second

  protected:
    void OnPhysicsStep() override {
        node().Translate(Vec3(velocity * Time::FixedDeltaTime()), false);
        if (growth != 0) node().SetLocalScale(node().localScale().x + growth * Time::FixedDeltaTime());
    }
};

class PhysicsFixture : public EngineFixture {
  protected:
    PhysicsFixture() {
        Physics2D::Reset();
        FrameSystems::Add(physics_);
    }
    ~PhysicsFixture() override {
        FrameSystems::Remove(physics_);
        Physics2D::Reset();
    }

    // Designer-style set-up: components are created when the block ends, with the values written before.
    template <class Fn>
    void Build(Fn&& fn) {
        Scene& s = *Scene::Current();
        s.BeginBuild();
        fn();
        s.EndBuild();
    }

    static Node& At(Node& n, Vec2 p, float rotDeg = 0) {
        n.SetLocalPosition(Vec3(p));
        n.SetLocalRotation(rotDeg);
        return n;
    }
    static Collider2D& Box(Node& n, Vec2 size, bool trigger = false) {
        auto& c = n.AddComponent<Collider2D>();
        c.shape = ShapeType::Box;
        c.size = size;
        c.isTrigger = trigger;
        return c;
    }
    static Collider2D& Circle(Node& n, float radius, bool trigger = false) {
        auto& c = n.AddComponent<Collider2D>();
        c.shape = ShapeType::Circle;
        c.radius = radius;
        c.isTrigger = trigger;
        return c;
    }
    static Body2D& Driven(Node& n) { return n.AddComponent<Body2D>(); }
    static Body2D& Simulated(Node& n, float gravityScale = 1) {
        auto& b = n.AddComponent<Body2D>();
        b.driven = false;
        b.gravityScale = gravityScale;
        return b;
    }
    static Mover& Move(Node& n, Vec2 v) {
        auto& m = n.AddComponent<Mover>();
        m.velocity = v;
        return m;
    }
    static ContactLog& Listen(Node& n) { return n.AddComponent<ContactLog>(); }
    static std::string Events(const std::string& path) {
        Node* n = Scene::Current()->FindPath(path);
        if (!n) return "<no node " + path + ">";
        auto* l = n->GetComponent<ContactLog>();
        return l ? l->events : "<no log on " + path + ">";
    }

  private:
    PhysicsSystem physics_;
};

}  // namespace engine::test
