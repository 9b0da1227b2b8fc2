#pragma once
// The enemy director of the play screen: picks which enemy fires and which one dives at random intervals,
// decides whether a requested drop is handed out at all and of which kind, owns the pickup templates and
// keeps the pickups and enemy shots as reusable children of its own node.
#include <initializer_list>
#include <set>
#include <span>
#include <vector>

#include "engine/core/Node.h"
#include "engine/core/Resets.h"
#include "engine/flow/Sequence.h"
#include "engine/render/Sprite.h"
#include "game/core/Types.h"

namespace game {

class Enemy;
class Item;
class LoadMap;

// What the director needs of a homing missile; the missile kind implements it.
struct HomingMissile {
    virtual ~HomingMissile() = default;
    virtual bool IsMoving() const = 0;
    virtual void Init(engine::Vec3 pos) = 0;
};

class EnemyManager : public engine::Behaviour<EnemyManager> {
  public:
    std::vector<engine::SpriteRef> spriteItems;      // [0] is the egg; the pickups read the others
    std::vector<engine::SpriteRef> spriteBullets;    // weapon-pickup pictures, by TypeBullet value
    std::vector<engine::SpriteRef> spriteEffBullet;  // weapon-pickup glows, by TypeBullet value
    static inline engine::InstanceSlot<EnemyManager> Instance;
    Item* goBonus = nullptr;
    Item* goTrung = nullptr;
    Item* goDuiGa = nullptr;
    Item* goShit = nullptr;
    Item* goGold = nullptr;
    Item* goSilver = nullptr;
    Item* goThitGa1 = nullptr;
    Item* goThitGa2 = nullptr;
    Item* goBulletEnemy9 = nullptr;
    Item* goHamberger = nullptr;
    engine::Node* bullet12 = nullptr;     // homing missile template (a HomingMissile on it)
    engine::Node* trnBullet12 = nullptr;  // parent of all homing missiles
    LoadMap* loadMap = nullptr;           // the level loader; its node is the formation root
    int dives = 0;                        // dives set off so far (for benchmarks and tests)

    // The attack tick: a random active enemy fires; reschedules itself and starts the dive chain if none
    // runs.
    void InitAttack();
    // The dive chain, unless one is pending already (the attack tick, and every level start).
    void StartDives();
    // The dive tick: a random child of the formation root dives (from level 4 on); reschedules itself.
    void InitMoveAttack();
    // True in the boss wave of levels 1 to 3, where every drop comes.
    bool checkRandomItem() const;
    // A ready pickup of one of the kinds, or nullptr. Half the requests outside the early boss waves yield
    // nothing; a request whose first kind is BonusBullet always yields one.
    Item* InstanceItem(std::span<const TypeItem> prTypes);
    Item* InstanceItem(std::initializer_list<TypeItem> prTypes) {
        return InstanceItem(std::span<const TypeItem>(prTypes.begin(), prTypes.size()));
    }
    // A pickup from the template, reused by name under the director (else a spare, else a new copy), marked
    // with `type`.
    Item& GetPool(TypeItem type, const Item& goItem);
    // Makes hidden spare copies of every pickup template, up to the copies a level can need at once
    // (ReservedDrops, counting those the director has already), so that a drop in play allocates nothing: a
    // drop that finds no hidden copy under the director takes a spare, which stands exactly where a new copy
    // would (the last child, at the template's place, never shown before), so a level plays as it would
    // without them. A pathological pile-up still makes new copies past that.
    void ReserveDrops();
    // How many copies of a pickup kind ReserveDrops keeps.
    static int ReservedDrops(TypeItem type);
    // The spares of a kind still waiting.
    int CountSpares(TypeItem type) const;
    void InstanceBullet12(engine::Vec3 pos);
    // A missile template with a missile on it and the parent the missiles fly under.
    bool CanLaunchMissiles() const;
    // One falling egg shot of the first boss.
    Item* InstanceBulletBoss1(engine::Vec3 posInit);
    // A projectile instance under the director: a hidden one of the template's name, else a new copy.
    Item* InitBullet(const engine::Node& tmpl);
    // An enemy of the first kind under the formation root at the world position `at`, with 10 health; from
    // `tmpl` (an Enemy1 with a look of its own, like the space ship's pilot) when given. A hidden one of the
    // template is taken again, placed before it is switched on.
    Enemy* InitEnemy(engine::Vec3 at, const engine::Node* tmpl = nullptr);
    // Inside the play field -3.6 < x < 3.6, -6.4 < y < 6.4 (strict): only there can enemies be hit.
    static bool isEnableOnHit(engine::Vec3 pos);

    // The template of a pickup kind (nullptr for BulletSpace, which has none).
    Item* TemplateFor(TypeItem type) const;
    // The field that holds it, for the builder (nullptr for BulletSpace).
    Item** TemplateSlot(TypeItem type);
    // For the state dump and tests.
    int CountActiveEnemies() const;
    int CountActiveItems() const;
    // Missiles in flight.
    int CountFlyingMissiles() const;
    // Dive ticks waiting to fire (at most one).
    int PendingDiveTicks() const;

  protected:
    void OnCreate() override;
    void OnFirstFrame() override;
    void OnDestroy() override;

  private:
    engine::Sequence StartTicks();
    engine::Node* FormationRoot() const;
    void ReportOnce(int key, const char* what);

    // A spare copy of the template moved under the director and shown; nullptr when none is left.
    engine::Node* TakeSpare(const engine::Node& tmpl);
    // A hidden copy under the director shown again, else a spare, else a new copy: shown, last child.
    engine::Node& PoolCopy(const engine::Node& tmpl);

    std::set<int> reported_;
    engine::Handle<engine::Node> spares_;  // a hidden root holding the spare drops
    // Lists filled and emptied within one call, kept so that the ticks and counts allocate nothing.
    mutable std::vector<Enemy*> enemies_;
    mutable std::vector<Item*> items_;
};

}  // namespace game
