// The bosses in the real game scene: the mid-fight bonus bands, the killing hit, the death sequence hosted by
// the shell, the family's patterns and centre angles, boss four's keys and the boss projectile.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <set>
#include <vector>

#include "engine/core/Log.h"
#include "engine/extras/ShotPattern.h"
#include "engine/flow/Timers.h"
#include "engine/flow/Tween.h"
#include "engine/input/Input.h"
#include "engine/render/SpriteView.h"
#include "engine/ui/Ui.h"
#include "game/bosses/Boss1.h"
#include "game/bosses/Boss2.h"
#include "game/bosses/Boss4.h"
#include "game/bosses/Boss5.h"
#include "game/bosses/Boss6.h"
#include "game/bosses/Boss7.h"
#include "game/bosses/BulletBoss.h"
#include "game/core/EventDispatcher.h"
#include "game/core/GameManager.h"
#include "game/core/Layers.h"
#include "game/core/Messages.h"
#include "game/enemies/BurstFlash.h"
#include "game/enemies/EnemyManager.h"
#include "game/gameplay/GamePlay.h"
#include "game/gameplay/GamePlayManager.h"
#include "game/gameplay/LoadingManager.h"
#include "game/levels/LoadMap.h"
#include "game/player/Item.h"
#include "tests/ReadableNames.h"
#include "tests/game/GameFixture.h"
#include "tests/game/enemies/EnemyFixture.h"

namespace game::testing {
namespace {

// The home scene with its spawner at hand. Spawn makes a boss the way the spawner does but puts it
// straight at its fighting place, so a test can begin without the entry.
class Bosses : public HomeFixture {
  protected:
    void SetUp() override {
        HomeFixture::SetUp();
        loader_ = GameManager::Instance->loadManager->loadMap;
        ASSERT_NE(loader_, nullptr);
        // arrBoss holds one template per kind, indexed by TypeBoss. A fatal failure here keeps the
        // test body from running, so Spawn can index it unchecked.
        ASSERT_EQ(loader_->arrBoss.size(), 7u);
        // Boss one's shots do nothing while the loading screen shows, so it is hidden before a
        // test starts.
        GameManager::Instance->loadManager->node().SetActive(false);
    }
    // A boss of the kind, made, initialised and placed as the spawner does, in its boss wave.
    template <class T>
    T& Spawn(TypeBoss kind) {
        // Statics shared with the game: the kind picks the template, and equal wave numbers stand
        // for the boss wave.
        LoadMap::idBoss = static_cast<int>(kind);
        LoadMap::countWave = 1;
        LoadMap::currentWave = 1;
        engine::Node& n =
            engine::Node::Instantiate(*loader_->arrBoss[static_cast<std::size_t>(kind)], nullptr);
        n.SetActive(true);
        // T may be a base rather than the kind's own class: BossCore is used with every kind,
        // Boss6 with both Boss6 and Boss7. A T that the template lacks gives null.
        T* boss = n.template GetComponent<T>();
        EXPECT_NE(boss, nullptr);
        boss->Init();
        n.SetParent(&loader_->node());
        n.SetPosition({0, 2, 0});
        return *boss;
    }
    // Hidden items are left out, as the search is not asked for hidden nodes the way CountUnder
    // asks. Earlier items may still be there, so a test that calls this repeatedly has to compare
    // differences.
    int Items(TypeItem kind) const {
        std::vector<Item*> items;
        EnemyManager::Instance->node().GetComponentsInChildren(items);
        int n = 0;
        for (const Item* i : items) n += i->typeItem == kind;
        return n;
    }
    LoadMap* loader_ = nullptr;
};

// One row plays its hits in order on a fresh boss. In the table id is one less than bonuses in
// each row, starting at -1.
struct BandCase {
    std::vector<float> hits;  // of boss one's 1500
    int bonuses;              // weapon pickups dropped
    int id;                   // the bonus counter after them
    bool dead;
};
void PrintTo(const BandCase& c, std::ostream* os) {
    *os << "hits";
    for (float h : c.hits) *os << ' ' << h;
}

class BossOneBands : public Bosses, public ::testing::WithParamInterface<BandCase> {};

TEST_P(BossOneBands, DropAWeaponPickupOncePerBandInOrder) {
    Boss1& boss = Spawn<Boss1>(TypeBoss::Boss1);
    EXPECT_EQ(boss.Health, 1500);
    EXPECT_EQ(boss.MaxHealth, 1500);
    for (float h : GetParam().hits) boss.OnHit(h);
    EXPECT_EQ(Items(TypeItem::BonusBullet), GetParam().bonuses);
    EXPECT_EQ(boss.id, GetParam().id);
    EXPECT_EQ(boss.isDie, GetParam().dead);
    // The bar's x scale is the share of health left: 900 of 1500 after a hit of 600 gives 0.6.
    EXPECT_NEAR(boss.spriteHealth->localScale().x, boss.Health / 1500.0f, 1e-6f);
}

// Traced: 600, 450, 300 and 100 leave 900, 450, 150 and 50, shares of 0.6, 0.3, 0.1 and 0.03; the
// first three each drop a pickup and the last finds no band left. A hit of 1050 leaves 450 at
// once, a share of 0.3, and drops nothing because the first band was passed over.
INSTANTIATE_TEST_SUITE_P(
    Table, BossOneBands,
    ::testing::Values(BandCase{{599}, 0, -1, false},                // above 0.6: no bonus yet
                      BandCase{{600}, 1, 0, false},                 // exactly 0.6
                      BandCase{{600, 450}, 2, 1, false},            // exactly 0.3
                      BandCase{{600, 450, 300}, 3, 2, false},       // exactly 0.1
                      BandCase{{600, 450, 300, 100}, 3, 2, false},  // once per band
                      BandCase{{1050}, 0, -1, false},               // one hit skips the 60 % band ...
                      BandCase{{1050, 300}, 0, -1, false},          // ... and with it every later one
                      BandCase{{600, 450, 450}, 3, 2, true},        // the killing hit drops the third
                      BandCase{{600, 1000}, 1, 0, true},            // the second was never dropped
                      BandCase{{5000}, 0, -1, true}),               // one hit beyond the health
    testing_names::Readable());

TEST_F(Bosses, BossOnesShotsDoNothingWhileTheLoadingScreenShows) {
    Boss1& boss = Spawn<Boss1>(TypeBoss::Boss1);
    engine::Node& loading = GameManager::Instance->loadManager->node();
    engine::Node& screen = *loading.parent();  // the gameplay screen the loading screen shows on
    const bool screenWasActive = screen.activeSelf();
    // A node counts as shown only when its parents are active too, so the parent is switched on
    // for the test and put back at the end.
    screen.SetActive(true);
    struct Case {
        bool loadingShown;
        int eggs;
    };
    // Hiding and showing again proves that the state is looked up at each shot. Three calls give
    // three eggs or none, and blocked calls do not raise ShotsFired either. Counts are
    // differences, since earlier eggs may still be about.
    for (const Case& c : {Case{true, 0}, Case{false, 3}, Case{true, 0}}) {
        loading.SetActive(c.loadingShown);
        ASSERT_EQ(loading.activeInHierarchy(), c.loadingShown);
        const int before = Items(TypeItem::Trung);
        const int fired = boss.ShotsFired();
        for (int i = 0; i < 3; ++i) boss.Shot();
        EXPECT_EQ(Items(TypeItem::Trung) - before, c.eggs) << "loading shown: " << c.loadingShown;
        EXPECT_EQ(boss.ShotsFired() - fired, c.eggs);
    }
    loading.SetActive(false);
    screen.SetActive(screenWasActive);
}

TEST_F(Bosses, KillingHitLeavesHealthAndBarAtZeroAndShowersPickups) {
    Boss1& boss = Spawn<Boss1>(TypeBoss::Boss1);
    boss.OnHit(1e6f);
    EXPECT_EQ(boss.Health, 0);
    EXPECT_EQ(boss.spriteHealth->localScale().x, 0);
    EXPECT_FALSE(boss.coll->IsEnabled());
    const int shower = Items(TypeItem::Gold) + Items(TypeItem::Silver) + Items(TypeItem::DuiGa) +
                       Items(TypeItem::ThitGa1) + Items(TypeItem::ThitGa2);
    // The lower bound is 15 - 8 = 7. The weapon pickup is left out of the sum, as it belongs to
    // the health bands, not the shower.
    EXPECT_GE(shower, 30 / 2 - 8) << "half of 30 to 44 requests come back, give or take";
    EXPECT_LE(shower, 44);
}

TEST_F(Bosses, HitsDuringTheDeathSequenceChangeNothingAndTheDoneFlagComesTwoSecondsLater) {
    Boss2& boss = Spawn<Boss2>(TypeBoss::Boss2);
    // The handle can be asked after the node is destroyed and then gives null; the reference boss
    // must not be touched once the sequence has ended.
    const engine::Handle<engine::Node> node = boss.node();
    LoadMap::isDone = false;
    boss.OnHit(boss.Health);
    ASSERT_TRUE(boss.isDie);
    // Counted after the kill, so it includes the shower. Items may leave during the next second,
    // which is why the later check allows fewer but not more.
    const int items = EnemyManager::Instance->CountActiveItems();
    Seconds(1);
    boss.OnHit(500);
    EXPECT_EQ(boss.Health, 0);
    EXPECT_EQ(EnemyManager::Instance->CountActiveItems() <= items, true) << "no new shower";
    EXPECT_TRUE(boss.Eff->node().activeSelf()) << "the death burst plays";
    EXPECT_FALSE(LoadMap::isDone);
    Seconds(1.1f);
    EXPECT_TRUE(LoadMap::isDone);
    EXPECT_EQ(node.get(), nullptr) << "the boss is gone with its skeleton, patterns and burst";
}

TEST_F(Bosses, ClearingDuringTheDeathSequenceHidesAtOnceAndTheFlagStillComes) {
    Boss6& boss = Spawn<Boss6>(TypeBoss::Boss6);
    LoadMap::isDone = false;
    boss.OnHit(1e6f);
    Frames(3);
    // PostEvent calls its listeners at once: the boss is hidden before any further frame runs. The
    // countdown to isDone must not depend on the boss being active, or the flag would stay false.
    EventDispatcher::Instance().PostEvent(EventID::Disable);
    EXPECT_FALSE(boss.node().activeSelf());
    EXPECT_FALSE(LoadMap::isDone);
    Seconds(2.1f);
    EXPECT_TRUE(LoadMap::isDone);
}

// Components of the kind under the node, on hidden nodes too.
template <class T>
int CountUnder(const engine::Node& n) {
    std::vector<T*> found;
    n.GetComponentsInChildren(found, true);
    return static_cast<int>(found.size());
}

// Totals per kind over whole node trees, so a leftover shows as a difference from an earlier
// count. The printing below lets a failed comparison show the numbers.
struct EffectCounts {
    int particles = 0, skeletons = 0, flashes = 0, bosses = 0;
    void Add(const engine::Node& n) {
        particles += CountUnder<engine::Particles>(n);
        skeletons += CountUnder<engine::SkeletonAnim>(n);
        flashes += CountUnder<BurstFlash>(n);
        bosses += CountUnder<BossCore>(n);
    }
    bool operator==(const EffectCounts&) const = default;
};
EffectCounts CountEffects() {
    EffectCounts c;
    for (const auto& root : engine::Scene::Current()->roots()) c.Add(*root);
    return c;
}
std::ostream& operator<<(std::ostream& os, const EffectCounts& c) {
    return os << c.particles << " particle systems, " << c.skeletons << " skeletons, " << c.flashes
              << " flashes, " << c.bosses << " bosses";
}

// Endless play meets boss after boss: killed or cleared by a restart, none of them stays behind with its
// skeleton, its patterns and its death burst.
TEST_F(Bosses, BossWavesOneAfterAnotherLeaveNoBossBehind) {
    const EffectCounts before = CountEffects();
    auto bossesUnderTheLoader = [this] {
        int n = 0;
        // Hidden bosses count too, because the children are not checked for being active; that is
        // how a cleared boss left behind would be found.
        for (const auto& ch : loader_->node().children()) n += ch->GetComponent<BossCore>() != nullptr;
        return n;
    };
    for (int round = 0; round < 3; ++round)
        for (int k = 0; k < 7; ++k) {
            const auto kind = static_cast<TypeBoss>(k);
            LoadMap::idBoss = k;
            LoadMap::countWave = 1;
            LoadMap::currentWave = 1;
            loader_->LoadBoss();
            Seconds(3.5f);  // down to its place and fighting
            BossCore* boss = BossCore::Live();
            ASSERT_NE(boss, nullptr) << Name(kind);
            EXPECT_EQ(bossesUnderTheLoader(), 1) << Name(kind) << ", round " << round;
            const engine::Handle<engine::Node> node = boss->node();
            // Odd k are cleared and even k killed. The cleared ones are still under the loader
            // when the next LoadBoss comes, so the count of 1 after it shows that LoadBoss removed
            // them.
            if (k % 2) {
                // Lost ship, restart: the clearing hides it, the next boss wave ends it.
                EventDispatcher::Instance().PostEvent(EventID::Disable);
                Seconds(1);
                ASSERT_NE(node.get(), nullptr);
                EXPECT_FALSE(node->activeSelf());
            } else {
                engine::Send(boss->node(), &HitReceiver::OnHit, 1e7f);
                Seconds(2.5f);
                EXPECT_EQ(node.get(), nullptr) << Name(kind) << " is gone after its death burst";
            }
            Seconds(6);  // the shower and the shots leave the field
        }
    LoadMap::idBoss = 0;
    loader_->LoadBoss();
    Frames(1);
    EXPECT_EQ(bossesUnderTheLoader(), 1) << "the last one cleared went with the next boss wave";
    EffectCounts expected = before;
    // A spawned boss is a copy of its template, so the template's own counts are what one boss
    // adds.
    expected.Add(*loader_->arrBoss[0]);
    EXPECT_EQ(CountEffects(), expected) << "what was there before and one boss";
}

// A ship lost in a boss fight and a restart clear the level: the hidden boss must not go on firing into the
// next attempt's first waves.
TEST_F(Bosses, AClearedBossFiresNoMore) {
    for (int k = 0; k < 7; ++k) {
        const auto kind = static_cast<TypeBoss>(k);
        LoadMap::idBoss = k;
        LoadMap::countWave = 1;
        LoadMap::currentWave = 1;
        engine::Node& n = engine::Node::Instantiate(*loader_->arrBoss[static_cast<std::size_t>(k)], nullptr);
        n.SetActive(true);
        n.SetParent(&loader_->node());
        n.SetPosition({0, 2, 0});
        BossCore* boss = BossCore::Live();
        ASSERT_NE(boss, nullptr) << Name(kind);
        boss->Init();
        // The message a boss gets when its entry ends. It starts the fight, and the three seconds
        // give it time to fire and plan moves.
        engine::Send(n, &MoveDoneReceiver::MoveDone);
        Seconds(3);
        EventDispatcher::Instance().PostEvent(EventID::Disable);
        ASSERT_FALSE(n.activeSelf()) << Name(kind);
        // Long enough for shots already in the air to fly out, so one still live would come from
        // the hidden boss. The timer check below covers a move still waiting to begin.
        Seconds(20);
        EXPECT_EQ(engine::ShotPool::LiveCountAll(), 0) << Name(kind);
        EXPECT_EQ(engine::Timers::PendingCount(*boss, "Move"), 0) << Name(kind);
    }
}

TEST_F(Bosses, ABombHitOfFifteenIsLoggedAndApplied) {
    int logged = 0;
    const int sub = engine::Log::Subscribe(
        [&logged](const engine::LogEntry& e) { logged += e.condition == "Bomb explode"; });
    Boss3& boss = Spawn<Boss3>(TypeBoss::Boss3);
    const float before = boss.Health;
    boss.OnHit(15);
    EXPECT_EQ(logged, 1);
    EXPECT_EQ(boss.Health, before - 15);
    boss.OnHit(14);
    boss.OnHit(16);
    EXPECT_EQ(logged, 1);
    engine::Log::Unsubscribe(sub);
}

TEST_F(Bosses, SequencedBossesStartTheMovingPatternAtMoveDoneAndTheAttackOneWhenTheyStand) {
    Boss2& boss = Spawn<Boss2>(TypeBoss::Boss2);
    ASSERT_GE(boss.goShotList.size(), 2u);
    auto* moving = boss.goShotList[0]->GetComponent<engine::ShotSequence>();
    auto* attack = boss.goShotList[1]->GetComponent<engine::ShotSequence>();
    // Index 0 of goShotList is the moving pattern and 1 the attack. shotCtrl points at the one
    // started last, and starting one stops the other, so the two do not fire together.
    boss.MoveDone();
    EXPECT_EQ(boss.shotCtrl, moving);
    EXPECT_TRUE(moving->IsRunning());
    boss.Attack();
    EXPECT_EQ(boss.shotCtrl, attack);
    EXPECT_FALSE(moving->IsRunning());
    EXPECT_TRUE(attack->IsRunning());
    Seconds(0.2f);
    EXPECT_GT(engine::ShotPool::LiveCountAll(), 0);
    boss.OnHit(1e6f);
    // shotCtrl still points at the attack after the killing hit, so it alone does not say that a
    // pattern runs. The stop is looked for 0.1 s later, not in the same call.
    boss.ShotControl(0);
    EXPECT_EQ(boss.shotCtrl, attack) << "no pattern starts once the health is gone";
    Seconds(0.1f);
    EXPECT_FALSE(attack->IsRunning()) << "the death stops every controller";
}

TEST_F(Bosses, BossFourKeysSwitchThePatternAtAnyTime) {
    Boss4& boss = Spawn<Boss4>(TypeBoss::Boss4);
    boss.MoveDone();
    auto* moving = boss.goShotList[0]->GetComponent<engine::ShotSequence>();
    auto* attack = boss.goShotList[1]->GetComponent<engine::ShotSequence>();
    struct Press {
        engine::Key key;
        engine::ShotSequence* running;
    };
    // MoveDone starts the moving pattern, so the first press has to change it; the three presses
    // cover both directions.
    for (const Press& p : {Press{engine::Key::Num2, attack}, Press{engine::Key::Num1, moving},
                           Press{engine::Key::Num2, attack}}) {
        engine::Input::FeedKeyDown(p.key);
        Frames(1);
        // The release gets a frame of its own, so the next FeedKeyDown is a fresh press and not a
        // held key.
        engine::Input::FeedKeyUp(p.key);
        Frames(1);
        EXPECT_EQ(boss.shotCtrl, p.running);
        EXPECT_TRUE(p.running->IsRunning());
        EXPECT_FALSE((p.running == moving ? attack : moving)->IsRunning());
    }
    boss.Move();  // on its way, too
    Frames(30);
    engine::Input::FeedKeyDown(engine::Key::Num2);
    Frames(1);
    engine::Input::FeedKeyUp(engine::Key::Num2);
    EXPECT_EQ(boss.shotCtrl, attack);
}

TEST_F(Bosses, NWayBossesDrawTheAttackCentreAfreshAndKeepTheMovingOne) {
    for (TypeBoss kind : {TypeBoss::Boss6, TypeBoss::Boss7}) {
        Boss6& boss = Spawn<Boss6>(kind);
        ASSERT_GE(boss.lsShotList.size(), 2u);
        const float moving = boss.lsShotList[0]->CentreAngle();
        boss.MoveDone();
        EXPECT_EQ(boss.shotCtrl, boss.lsShotList[0]) << "MoveDone moves at once, firing the moving pattern";
        EXPECT_TRUE(boss.lsShotList[0]->IsShooting());
        std::set<float> centres;
        // Each ShotControl(1) draws one of three centres. If they are equally likely, the chance
        // that 60 draws miss one is below one in a billion. Going back to pattern 0 each time
        // shows that its centre stays as set up.
        for (int i = 0; i < 60; ++i) {
            boss.ShotControl(1);
            centres.insert(boss.lsShotList[1]->CentreAngle());
            boss.ShotControl(0);
            EXPECT_EQ(boss.lsShotList[0]->CentreAngle(), moving);
        }
        EXPECT_EQ(centres, (std::set<float>{160, 180, 200}));
        boss.node().SetActive(false);
    }
}

TEST_F(Bosses, ProjectilesHurtTheShipFlyOnAndLeaveFarOutOrAtTheBomb) {
    Boss7& boss = Spawn<Boss7>(TypeBoss::Boss7);
    engine::ShotPattern& attack = *boss.lsShotList[1];
    attack.SetCentreAngle(180);
    attack.Shoot();
    const int live = engine::ShotPool::LiveCountAll();
    ASSERT_GT(live, 0);
    EventDispatcher::Instance().PostEvent(EventID::BulletEnemy);
    EXPECT_EQ(engine::ShotPool::LiveCountAll(), 0) << "the bomb clears every boss projectile";

    // A touch hurts the ship and the projectile flies on.
    engine::Node& ship = scene().CreateRoot("ShipStandIn");
    ship.SetTag(tags::kPlayer);
    auto& shipCol = ship.AddComponent<engine::Collider2D>();
    auto& counter = ship.AddComponent<ShipStandIn>();
    attack.Shoot();
    // Stop ends the pattern but leaves the shots already fired in flight.
    attack.Stop();
    engine::Node* flying = nullptr;
    for (engine::ShotPool* pool : engine::ShotPool::Existing())
        for (const auto& c : pool->node().children())
            if (c->activeSelf() && !flying) flying = c.get();
    ASSERT_NE(flying, nullptr);
    flying->GetComponent<BulletBoss>()->OnTriggerBegin(shipCol);
    EXPECT_EQ(counter.hits, 1);
    EXPECT_TRUE(flying->activeSelf());
    EventDispatcher::Instance().PostEvent(EventID::BulletEnemy);

    // Both patterns are stopped around a single Shoot, so that just one volley is in the air. With
    // no new shots, a count of 0 after six seconds means each one left; the volley check rules out
    // a 0 from nothing having been fired.
    engine::ShotPattern& moving = *boss.lsShotList[0];
    moving.Stop();
    attack.Stop();
    attack.Shoot();
    attack.Stop();
    const int volley = engine::ShotPool::LiveCountAll();
    Seconds(6);
    EXPECT_EQ(engine::ShotPool::LiveCountAll(), 0) << "every shot flew beyond the radius of 10";
    EXPECT_GT(volley, 0);
}

TEST_F(Bosses, DisableItemEnemyClearsBossProjectilesInTheBossWave) {
    Boss5& boss = Spawn<Boss5>(TypeBoss::Boss5);
    boss.MoveDone();
    Seconds(0.1f);
    ASSERT_GT(engine::ShotPool::LiveCountAll(), 0);
    GamePlay::Instance->DisableItemEnemy();
    EXPECT_EQ(engine::ShotPool::LiveCountAll(), 0);
}

// The attack as each kind's own cycle reaches it: boss one's burst, the family's attack pattern.
void Attack(BossCore& boss) {
    // A kind not named here has to derive from one of these three classes. One that matched none
    // would do nothing, and the caller's check for the attack animation would fail.
    if (auto* one = dynamic_cast<Boss1*>(&boss)) one->Attack();
    if (auto* sequenced = dynamic_cast<Boss2*>(&boss)) sequenced->Attack();
    if (auto* nway = dynamic_cast<Boss6*>(&boss)) nway->Attack();
}

TEST_F(Bosses, EachPlaysItsAttackAnimationWhenItAttacksThenIdlesAndFlashesWhenHit) {
    for (int k = 0; k <= static_cast<int>(TypeBoss::Boss7); ++k) {
        SCOPED_TRACE(k + 1);
        BossCore& boss = Spawn<BossCore>(static_cast<TypeBoss>(k));
        ASSERT_NE(boss.skeAni, nullptr);
        boss.MoveDone();
        Frames(1);
        // Boss one's MoveDone is a burst already; the others start with their moving pattern.
        EXPECT_EQ(boss.skeAni->Current(), k == 0 ? "attack" : "idle");
        // The attack animation has to run out first, or boss one's opening burst would be mistaken
        // for the attack started below.
        Seconds(boss.skeAni->Duration("attack") + 0.1f);
        // From here only the test drives the attacks: the boss's own cycle (its glide to the next spot, its
        // timed moves) would start the next one whenever its random timing says.
        engine::Timers::CancelAll(boss);
        engine::Tweens::Kill(boss.node());
        Attack(boss);
        Frames(1);
        EXPECT_EQ(boss.skeAni->Current(), "attack");
        Seconds(boss.skeAni->Duration("attack") + 0.1f);
        EXPECT_EQ(boss.skeAni->Current(), "idle");

        boss.OnHit(1);
        EXPECT_NE(boss.skeAni->GetColor(), engine::Color::White());
        Seconds(0.2f);
        EXPECT_EQ(boss.skeAni->GetColor(), engine::Color::White()) << "the flash is brief";
        boss.node().SetActive(false);
    }
}

TEST_F(Bosses, EveryPoseOfEveryBossStaysInsideThePlayFieldWhileItFights) {
    for (int k = 0; k <= static_cast<int>(TypeBoss::Boss7); ++k) {
        SCOPED_TRACE(k + 1);
        BossCore& boss = Spawn<BossCore>(static_cast<TypeBoss>(k));
        // Setting both keeps the share of health at 1, so no band or death interrupts the fight.
        boss.Health = boss.MaxHealth = 1e9f;
        boss.MoveDone();
        float widest = 0;
        for (int f = 0; f < 900; ++f) {
            Frames(1);
            // ReachNow follows the current pose, so a part swung out in one frame counts. Half the
            // 7.2-wide screen is 3.6: a boss at x = -1.5 with a reach of 1.8 gets to 3.3 and
            // passes.
            const float reach = boss.ReachNow();
            widest = std::max(widest, std::fabs(boss.node().position().x) + reach);
            ASSERT_LE(std::fabs(boss.node().position().x) + reach, 3.6f + 1e-3f) << "frame " << f;
        }
        EXPECT_GT(widest, 1.5f) << "the boss moved about";
        boss.node().SetActive(false);
    }
}

// The world y of the top of a boss's health bar (its frame) as drawn now.
float BarTop(const BossCore& boss) {
    const engine::Node* frame = boss.node().Find("HealthFrame");
    // A missing frame gives a huge height, so the checks against the HUD fail instead of passing
    // unseen.
    if (!frame) return 1e9f;
    const auto* view = frame->GetComponent<engine::SpriteView>();
    // Half the drawn height: world size times the node's full scale, so 0.4 at scale 0.5 gives
    // 0.1. Without a sprite the node's own y is used.
    const float half = view && view->sprite ? 0.5f * view->sprite->worldSize().y * frame->lossyScale().y : 0;
    return frame->position().y + half;
}

// Whether the health bar is drawn: its frame and its fill.
bool BarDrawn(const BossCore& boss) {
    // Frame and fill must both be active up to their roots, so the bar of a hidden boss does not
    // count as drawn either.
    const engine::Node* frame = boss.node().Find("HealthFrame");
    return frame && frame->activeInHierarchy() && boss.spriteHealth && boss.spriteHealth->activeInHierarchy();
}

// Each boss comes down from above the screen as the spawner flies it in, glides to the highest point its own
// moves ask for (and boss one bobs there as it lays its eggs), then fights on by itself: its health bar shows
// only below the lower edge of the HUD's top bar all the while, where the player can read it.
TEST_F(Bosses, EveryBossKeepsItsHealthBarBelowTheHudAtTheTopOfItsGlide) {
    const engine::Node* hud = scene().FindPath("Canvas/GamePlay/Hud/Frame");
    ASSERT_NE(hud, nullptr);
    const auto* hudRect = hud->GetComponent<engine::UiRect>();
    ASSERT_NE(hudRect, nullptr);
    // The rectangle's edge is in the HUD node's own coordinates; in world coordinates it can be
    // compared with BarTop.
    const float hudBottom = hud->TransformPoint({0, hudRect->Min().y, 0}).y;
    struct Case {
        TypeBoss kind;
        float highest;  // the highest y of the boss's own glide destinations
    } cases[] = {{TypeBoss::Boss1, 3.5f}, {TypeBoss::Boss2, 3.5f}, {TypeBoss::Boss3, 3.5f},
                 {TypeBoss::Boss4, 3.5f}, {TypeBoss::Boss5, 3.5f}, {TypeBoss::Boss6, 3.5f},
                 {TypeBoss::Boss7, 2.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(Name(c.kind));
        {
            // The entry: hidden while any of the bar would be under the HUD, then shown for good.
            LoadMap::idBoss = static_cast<int>(c.kind);
            loader_->LoadBoss();
            BossCore* entering = BossCore::Live();
            ASSERT_NE(entering, nullptr);
            int hidden = 0, shown = 0;
            float top = -1e9f;
            // Three seconds of entry and five frames over. The bar may go from hidden to shown
            // once: any hidden frame after a shown one fails.
            for (int f = 0; f < 3 * 60 + 5; ++f) {
                Frames(1);
                if (!BarDrawn(*entering)) {
                    EXPECT_EQ(shown, 0) << "hidden again at frame " << f;
                    ++hidden;
                    continue;
                }
                ++shown;
                top = std::max(top, BarTop(*entering));
            }
            EXPECT_GT(hidden, 0) << "the entry starts above the HUD";
            EXPECT_GT(shown, 0) << "the bar shows by the end of the entry";
            EXPECT_LT(top, hudBottom) << "entering, highest bar top " << top;
            // Together with the check above, the highest shown bar lies within 0.3 under the HUD,
            // so hiding the bar longer than needed fails as well.
            EXPECT_GT(top, hudBottom - 0.3f) << "the bar shows as soon as it is clear of the HUD";
            entering->node().SetActive(false);
        }
        BossCore& boss = Spawn<BossCore>(c.kind);
        boss.Health = boss.MaxHealth = 1e9f;
        bool arrived = false;
        boss.MoveTo(2.5f, c.highest, 0.5f, 0, [&arrived] { arrived = true; });
        // 45 frames are 0.75 s, enough for the half-second glide; the height read below means
        // nothing before the boss has arrived.
        Frames(45);
        ASSERT_TRUE(arrived);
        EXPECT_TRUE(BarDrawn(boss));
        const float atTop = BarTop(boss);
        EXPECT_LT(atTop, hudBottom) << "at the top of the glide, bar top " << atTop;
        if (auto* hen = dynamic_cast<Boss1*>(&boss)) {
            hen->ShotControl(0);
            float top = -1e9f;
            for (int f = 0; f < 130; ++f) {
                Frames(1);
                top = std::max(top, BarTop(boss));
            }
            EXPECT_LT(top, hudBottom) << "bobbing at the top, bar top " << top;
            // Without this the check above would also pass if the boss did not bob.
            EXPECT_GT(top, atTop + 0.5f * Boss1::kBob) << "the bob rose above the glide's end";
        }
        // Then its own fight from where the spawner's entry leaves it.
        engine::Tweens::Kill(boss.node());
        boss.node().SetPosition({0, 2, 0});
        boss.MoveDone();
        float top = -1e9f;
        for (int f = 0; f < 600; ++f) {
            Frames(1);
            top = std::max(top, BarTop(boss));
        }
        EXPECT_LT(top, hudBottom) << "fighting, highest bar top " << top;
        boss.node().SetActive(false);
    }
}

}  // namespace
}  // namespace game::testing
