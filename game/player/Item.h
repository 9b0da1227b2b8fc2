#pragma once
// Everything that falls or flies towards the ship and is resolved by touching it: food and coins that score,
// weapon pickups that change the weapon, and harmful drops (eggs, droppings, enemy shots) that kill the ship.
// One component serves all eleven kinds; the kind decides the motion and what a contact does.
//
// Templates: the item's own node carries the picture (SpriteView), a Dynamic Body2D, its Collider2D and this
// component; a weapon pickup's first child draws its glow. Straight-falling kinds are hand-moved (driven) and
// use trigger colliders; the scattering kinds (coins, food) are simulated by the physics, solid, and bounce
// on the floor tagged "NenDuoi" until they rest. A contact with the ship goes by the trigger table or, when
// both colliders are solid, by the collision table: the two differ on purpose.
#include <initializer_list>
#include <span>

#include "engine/core/Node.h"
#include "engine/flow/Sequence.h"
#include "engine/physics/Physics2D.h"
#include "game/core/EventDispatcher.h"
#include "game/core/Types.h"

namespace game {

class Item : public engine::Behaviour<Item> {
  public:
    // Below this y a pickup (at most 0.45 across) has left the bottom of the screen (-6.4) for good.
    static constexpr float kBelowScreen = -6.9f;
    TypeItem typeItem = TypeItem::Trung;
    // BonusBullet: the weapon it carries. BulletEnemy9: the flight side (Bullet1 to the right, else left).
    TypeBullet typeBullet = TypeBullet::Bullet1;
    float speed = 0;               // straight-line speed, units per second; 0 for kinds moved by physics
    engine::Vec3 arrow{0, -1, 0};  // straight-line direction, in the item's own rotated frame
    engine::Handle<engine::Body2D> rigid2D;  // looked up by Init

    // Places and launches the item (after it was taken from its pool and activated).
    void Init(engine::Vec3 pos, TypeBullet type);
    bool checkTypes(std::span<const TypeItem> types) const;
    bool checkTypes(std::initializer_list<TypeItem> types) const {
        return checkTypes(std::span<const TypeItem>(types.begin(), types.size()));
    }
    // The screen bomb's event: a harmful drop inside the play field goes (it keeps its place among siblings).
    void Callback(const Payload& obj);
    // Deactivates the item and moves it to the front of its siblings.
    void Disable();

    // Eggs, droppings and enemy shots: what hurts the ship and what the bomb clears.
    static bool IsHarmful(TypeItem t);
    // Coins and food, which fall under gravity and bounce on the floor.
    static bool IsScatter(TypeItem t);

    void OnTriggerBegin(engine::Collider2D& other) override;
    void OnCollisionBegin(engine::Collider2D& other) override;

  protected:
    void OnCreate() override;
    void OnFirstFrame() override;
    void OnFrame() override;
    void OnDestroy() override;

  private:
    void OnTouchShipTrigger(engine::Node& touched);
    void OnTouchShipSolid(engine::Node& other);
    void GiveWeapon(bool playEffect);
    engine::Sequence FloorSequence();

    bool listening_ = false;
};

}  // namespace game
