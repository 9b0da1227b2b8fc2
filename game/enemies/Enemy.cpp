/*
 * Runs one enemy from entry to death. Init or SetPath starts a sequence that sets health and slot,
 * waits out the loading screen and flies the enemy in. Attack and MoveAttack answer the director,
 * and a killing OnHit starts Disable, which hides the node. Three flags tie these together: a dive
 * needs isDone set and isMove clear, and isDie shuts out further hits.
 */
#include "game/enemies/Enemy.h"

#include "engine/core/Random.h"
#include "engine/flow/Tween.h"
#include "game/core/EventDispatcher.h"
#include "game/core/Extensions.h"
#include "game/core/SoundManager.h"
#include "game/enemies/EffectPool.h"
#include "game/enemies/EnemyManager.h"
#include "game/gameplay/GamePlay.h"
#include "game/gameplay/GamePlayManager.h"
#include "game/gameplay/LoadingManager.h"
#include "game/levels/LoadMap.h"
#include "game/levels/WaypointManager.h"
#include "game/levels/WaypointProExtensions.h"
#include "game/player/Item.h"
#include "game/player/PlayerController.h"

namespace game {

using engine::Vec3;

namespace {

// Grid flights last Time / 0.54 seconds whatever their length: the speed is tuned to the path.
constexpr float kEntrySpeedFactor = 10.8f;

}  // namespace

// With no GamePlay or no loading manager this is false, so entries start without waiting.
bool Enemy::LoadingShown() {
    const GamePlay* gp = GamePlay::Instance;
    return gp && gp->loadingManager && gp->loadingManager->node().activeInHierarchy();
}

void Enemy::OnCreate() {
    // Registered once per component, not per activation, so the listener stays while the node is
    // hidden.
    EventDispatcher::Instance().RegisterListener(EventID::Disable, this,
                                                 [this](const Payload&) { Extensions::HideObject(node()); });
}

void Enemy::OnDestroy() {
    // Uses the existing bus only, as it may be gone already at teardown.
    if (auto* bus = EventDispatcher::Existing()) bus->RemoveListener(EventID::Disable, this);
}

// A reused node still carries the flags of its last life. Health is not reset here; the entry
// sequences set it.
void Enemy::OnActivate() {
    isDone = false;
    isMove = false;
    isDie = false;
    if (Eff) Eff->node().SetLocalPosition({0, 0, 0});
}

void Enemy::OnDeactivate() {
    // Ends a pending entry or a dive, whose callbacks would otherwise still change the flags of a
    // hidden enemy.
    StopAllSequences();
    engine::Tweens::Kill(node());
}

// ---- Entries
// -----------------------------------------------------------------------------------------------

void Enemy::Init(const GridInit& param) {
    StartSequence(Load1(param));
}

// The parameter is taken by value because the sequence outlives the call: a reference could dangle
// after the first wait.
engine::Sequence Enemy::Load1(GridInit param) {
    isDie = false;
    Health = MaxHealth = static_cast<float>(param.info.Health);
    // The path ends in the grid slot, which is also where a dive returns to.
    if (!param.path.empty()) posInit = param.path.back();
    float dis = 0;
    for (size_t i = 1; i < param.path.size(); ++i) dis += Vec3::Distance(param.path[i - 1], param.path[i]);

    co_await engine::WaitUntil([] { return !LoadingShown(); });

    isMove = true;
    // For example, a path of 10 units with time 1.08 gives 10 / 21.6 * 10.8 = 5 units per second,
    // a flight of 2 seconds.
    const float speed = param.time > 0 ? dis / (param.time * 2 * 10) * kEntrySpeedFactor : 0;
    if (param.path.empty() || dis <= 0 || speed <= 0) {
        // Nothing to fly (a zero-length entry): the enemy is in its slot already.
        isDone = true;
        isMove = false;
        co_return;
    }
    engine::Tweens::LocalPath(node(), param.path, speed)
        .SetSpeedBased()
        .SetEase(engine::Ease::Linear)
        .OnComplete([this] {
            isDone = true;
            isMove = false;
        });
}

void Enemy::SetPath(const std::string& namePath, const InfoEnemy& info, float speed, bool rotation) {
    StartSequence(Load2(namePath, info, speed, rotation));
}

// Never sets isDone, so MoveAttack turns down an enemy that came in by a path. Both name and info
// are copies, as they are read again after the waits.
engine::Sequence Enemy::Load2(std::string namePath, InfoEnemy info, float speed, bool rotation) {
    isDie = false;
    Health = MaxHealth = static_cast<float>(info.Health);
    posInit =
        LoadMap::GridToVector(static_cast<float>(info.dx), static_cast<float>(info.dy), LoadMap::distance);
    // A missing path is reported by the follower below; the enemy then waits where the spawner put it.
    if (const WaypointManager* paths = WaypointManager::instance())
        if (const PathData* path = paths->GetPathData(namePath)) node().SetPosition(path->startPoint());

    co_await engine::WaitUntil([] { return !LoadingShown(); });
    // Counted from the end of loading, not from the spawn.
    co_await engine::Wait(info.Delay);

    node().SetLocalScale(1.0f);
    const bool loop = LoadMap::infoMap && LoadMap::infoMap->Loop;
    PathFollower& follower = WaypointProExtensions::FollowPath(
        node(), namePath, speed * 2, loop ? FollowType::Loop : FollowType::Once, FollowDirection::Forward);
    WaypointProExtensions::LookForward(follower, rotation);
    LoadMap::isDone = true;
}

// ---- Fire and dive
// -----------------------------------------------------------------------------------------

void Enemy::Attack() {
    if (Health <= 0) return;
    EnemyManager* director = EnemyManager::Instance;
    if (!director) return;
    // The table row decides, not the C++ class: a missile kind never reaches the item drop below.
    if (const kinds::EnemyKind* kind = kinds::Find(typeEnemy);
        kind && kind->attack == kinds::EnemyAttack::Missile) {
        director->InstanceBullet12(node().position());
        return;
    }
    // InstanceItem may return null by a coin toss, so not every attack drops something.
    if (Item* shot = director->InstanceItem({typeItem})) shot->Init(node().position(), TypeBullet::Bullet1);
}

void Enemy::Enemy9Attack() {
    if (Health <= 0) return;
    EnemyManager* director = EnemyManager::Instance;
    if (!director) return;
    Item* shot = director->InstanceItem({typeItem});
    if (!shot) return;
    shot->Init(node().position(), TypeBullet::Bullet1);
    // Taken straight from the pool, without a coin toss of its own; it is fired only if the first
    // shot came through.
    if (director->goBulletEnemy9)
        director->GetPool(typeItem, *director->goBulletEnemy9).Init(node().position(), TypeBullet::Bullet2);
}

void Enemy::MoveAttack() {
    if (Health <= 0 || isMove || !isDone) return;
    const PlayerController* ship = PlayerController::Instance;
    const engine::Node* parent = node().parent();
    if (!ship || !parent) return;
    const float jx = engine::Random::Range(-0.2f, 0.2f);
    const float jy = engine::Random::Range(0.3f, 0.5f);
    // The tweens work in the parent's space, so its position is subtracted. This fits a parent
    // that is neither turned nor scaled.
    const Vec3 target = ship->node().position() - parent->position() + Vec3{jx, jy, 0};
    if (GamePlayManager::state != StateGame::PLAY) return;

    isMove = true;
    if (EnemyManager* director = EnemyManager::Instance) ++director->dives;
    diveTarget_ = target;
    diveTime_ = static_cast<float>(engine::Random::RangeInclusive(2, 3));
    divePause_ = engine::Random::Range(0.0f, 1.0f);
    // Each leg starts when the one before completes, and isMove clears only at the end. With
    // diveTime_ 3 and divePause_ 0.5 the dive takes 1 + 3 + 0.5 + 1 = 5.5 seconds.
    engine::Tweens::LocalMoveY(node(), 0.5f, 1.0f).OnComplete([this] {
        engine::Tweens::LocalMove(node(), diveTarget_, diveTime_).OnComplete([this] {
            engine::Tweens::LocalMove(node(), posInit, 1.0f).SetDelay(divePause_).OnComplete([this] {
                isMove = false;
            });
        });
    });
}

void Enemy::TakeSlot(Vec3 slot) {
    posInit = slot;
    isMove = true;
    // Ends any earlier flight first, so that two tweens do not pull on the same node.
    engine::Tweens::Kill(node());
    engine::Tweens::LocalMove(node(), slot, kSlotTime).OnComplete([this] { isMove = false; });
}

// ---- Damage
// ------------------------------------------------------------------------------------------------

void Enemy::OnHit(float prDame) {
    // The isDie test matters during the 0.3 seconds before the node is hidden: without it, another
    // hit would drop the loot twice.
    if (isDie || LoadingShown() || !EnemyManager::isEnableOnHit(node().position())) return;
    Health -= prDame;
    if (SoundManager::Instance) SoundManager::Instance->PlaySoundEnemy(0);
    if (Health > 0) return;

    const Vec3 pos = node().position();
    EnemyManager* director = EnemyManager::Instance;
    // A list that starts with BonusBullet skips the coin toss, so the bonus does not depend on
    // luck.
    if (director)
        if (Item* bonus = director->InstanceItem({TypeItem::BonusBullet})) bonus->Init(pos, idBonus);
    Health = 0;
    isDie = true;
    if (EffectPool::Instance) EffectPool::Instance->SpawnEnemyDieEffect(pos);
    StartSequence(Disable());
    if (!director) return;
    const kinds::EnemyKind* kind = kinds::Find(typeEnemy);
    const bool coins = kind && kind->drops == kinds::EnemyDrops::Coins;
    // Outside the cases where checkRandomItem holds, half the kills drop nothing here, and each of
    // the three kinds comes up one time in six.
    Item* drop = coins ? director->InstanceItem({TypeItem::Gold, TypeItem::Silver, TypeItem::DuiGa})
                       : director->InstanceItem({TypeItem::DuiGa, TypeItem::ThitGa1, TypeItem::ThitGa2});
    if (drop) drop->Init(pos, TypeBullet::Bullet1);
}

engine::Sequence Enemy::Disable() {
    // Stops the entry or dive, so the dying enemy does not fly on during the wait.
    engine::Tweens::Kill(node());
    co_await engine::Wait(0.3f);
    node().SetActive(false);
}

}  // namespace game
