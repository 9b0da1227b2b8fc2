// The enemy and pickup templates as the composition root builds them from the designer files, and what a
// broken designer file does.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/core/Log.h"
#include "engine/core/Resets.h"
#include "engine/physics/Physics2D.h"
#include "game/enemies/EnemyKinds.h"
#include "game/enemies/EnemyManager.h"
#include "game/enemies/FlapAnimator.h"
#include "game/player/Item.h"
#include "tests/game/enemies/EnemyFixture.h"

namespace game::testing {
namespace {

// Checks the templates on two footings. The fixture tests read the loader's and director's tables,
// indexed by the enum values, and look at what hangs on each template. The last test does without
// the fixture: for each row of its table it writes one damaged file to a temporary folder, puts
// that folder among the asset roots, builds the enemies in a scene of its own and collects the
// errors logged meanwhile. The row's check has to run while that scene lives, and the messages are
// compared after it is gone. Log, asset roots and resets are process-wide, so each round sets them
// up anew.
class TemplatesTest : public EnemyFixture {};

TEST_F(TemplatesTest, EveryKindHasItsTemplateAtItsValue) {
    // The table is indexed by enum value from zero, hence the plus one. A wrong size ends the test
    // here, before the fixed indexes below are read.
    ASSERT_EQ(loader_->arrEnemy.size(), static_cast<size_t>(kinds::kLastEnemy) + 1);
    for (TypeEnemy meteor : {TypeEnemy::ThienThach1, TypeEnemy::ThienThach2, TypeEnemy::ThienThach3})
        EXPECT_EQ(loader_->arrEnemy[static_cast<size_t>(meteor)], nullptr);
    for (TypeEnemy type : EnemyKinds()) {
        const engine::Node* tmpl = loader_->arrEnemy[static_cast<size_t>(type)];
        ASSERT_NE(tmpl, nullptr);
        SCOPED_TRACE(tmpl->name());
        EXPECT_EQ(tmpl->name(), "Enemy" + std::to_string(*EnemyKindNumber(type)));
        const Enemy* e = tmpl->GetComponent<Enemy>();
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->typeEnemy, type);
        ASSERT_GE(tmpl->childCount(), 1);
        // The parts are split over two nodes: the root carries Enemy and Body2D, its first child
        // the collider and the wing animation. The Collider and Flap helpers further down rely on
        // the same split.
        const engine::Node& body = tmpl->child(0);
        EXPECT_TRUE(body.CompareTag("Enemy"));
        EXPECT_EQ(body.layer(), layers::kEnemy);
        const auto* col = body.GetComponent<engine::Collider2D>();
        ASSERT_NE(col, nullptr);
        EXPECT_FALSE(col->isTrigger) << "the ship crashes into enemies";
        const auto* flap = body.GetComponent<FlapAnimator>();
        ASSERT_NE(flap, nullptr);
        EXPECT_TRUE(flap->frameA && flap->frameB && flap->frameA != flap->frameB);
        EXPECT_TRUE(flap->frameA->valid() && flap->frameB->valid());
        EXPECT_EQ(tmpl->GetComponent<engine::Body2D>() != nullptr, true);
    }
    // Each kind carries its own class.
    EXPECT_NE(loader_->arrEnemy[0]->GetComponent<Enemy1>(), nullptr);
    // The index is the enum value, not the number in the class name. Slot 8 goes with Enemy9, but
    // slot 14 goes with Enemy12 and slot 20 with Enemy18, so adding one to the index does not
    // always give the number.
    EXPECT_NE(loader_->arrEnemy[8]->GetComponent<Enemy9>(), nullptr);
    EXPECT_NE(loader_->arrEnemy[14]->GetComponent<Enemy12>(), nullptr);
    EXPECT_NE(loader_->arrEnemy[20]->GetComponent<Enemy18>(), nullptr);
    EXPECT_EQ(loader_->arrEnemy[14]->GetComponent<Enemy1>(), nullptr);
    // Eggs for most, droppings for some, the slanted shot for the gunner.
    EXPECT_EQ(loader_->arrEnemy[0]->GetComponent<Enemy>()->typeItem, TypeItem::Trung);
    EXPECT_EQ(loader_->arrEnemy[4]->GetComponent<Enemy>()->typeItem, TypeItem::Shit);
    EXPECT_EQ(loader_->arrEnemy[8]->GetComponent<Enemy>()->typeItem, TypeItem::BulletEnemy9);
}

TEST_F(TemplatesTest, EveryPickupKindButTheSaucerShotHasATemplateOfItsKind) {
    // Walks the values from 0 up to and including Hamberger; a kind placed after it in the enum
    // would not be visited.
    for (int v = 0; v <= static_cast<int>(TypeItem::Hamberger); ++v) {
        const auto kind = static_cast<TypeItem>(v);
        SCOPED_TRACE(std::string(Name(kind)));
        const Item* tmpl = director_->TemplateFor(kind);
        if (kind == TypeItem::BulletSpace) {
            EXPECT_EQ(tmpl, nullptr);
            continue;
        }
        ASSERT_NE(tmpl, nullptr);
        EXPECT_EQ(tmpl->typeItem, kind);
        // A pickup has its collider on the template's own node, unlike an enemy, whose collider
        // sits on the first child.
        const auto* col = tmpl->node().GetComponent<engine::Collider2D>();
        ASSERT_NE(col, nullptr);
        // Coins and food bounce on the floor, so they are solid; the rest fall through by trigger.
        EXPECT_EQ(col->isTrigger, !Item::IsScatter(kind));
        EXPECT_NE(tmpl->node().GetComponent<engine::Body2D>(), nullptr);
    }
    ASSERT_FALSE(director_->spriteItems.empty());
    EXPECT_EQ(director_->spriteItems[0]->logicalPath(), "sprites/game/egg");
    EXPECT_EQ(director_->spriteBullets.size(), 8u);
    EXPECT_EQ(director_->spriteEffBullet.size(), 8u);
}

TEST_F(TemplatesTest, TheLevelStartGrantDropsWeaponPickupsAboveTheField) {
    ASSERT_TRUE(loader_->dropBonus);
    loader_->dropBonus({1.5f, 7, 0}, TypeBullet::Bullet4);
    // Fatal on any other count, so that items[0] is read only once a dropped pickup is known to
    // exist.
    ASSERT_EQ(ActiveItems(TypeItem::BonusBullet), 1);
    std::vector<Item*> items;
    director_->node().GetComponentsInChildren(items);
    EXPECT_EQ(items[0]->typeBullet, TypeBullet::Bullet4);
    EXPECT_EQ(items[0]->node().position(), (engine::Vec3{1.5f, 7, 0}));
}

// Damaged designer files: each bad value is one message naming the file and the field and keeps its
// built-in value, while the rest of the file is still used and every template is built.
TEST(TemplatesFileTest, EachBadDesignerValueNamesItsFileAndFieldAndTheRestIsKept) {
    namespace fs = std::filesystem;
    // Holds references into the scene of one round, so it must not outlive that scene.
    struct Built {
        const LoadMap& loader;
        const EnemyManager& director;
        // Takes the index into arrEnemy, so Enemy1 is 0. The lookups are not checked for null: a
        // template without a first child or collider would crash the test instead of failing it.
        engine::Vec2 Collider(int kind) const {
            return loader.arrEnemy[static_cast<size_t>(kind)]
                ->child(0)
                .GetComponent<engine::Collider2D>()
                ->size;
        }
        float Flap(int kind) const {
            return loader.arrEnemy[static_cast<size_t>(kind)]
                ->child(0)
                .GetComponent<FlapAnimator>()
                ->interval;
        }
    };
    struct Case {
        const char* name;
        const char* file;  // under templates/
        const char* text;
        // The count must match exactly, so an additional error fails the case just as a missing
        // one does.
        std::vector<std::string> messages;  // each a part of one message, in order
        std::function<void(const Built&)> check;
    } cases[] = {
        {"two bad kinds, both named",
         "enemies.json",
         R"({"kinds": {"Enemy3": {"typeItem": "Egg"}, "Enemy4": {"flap": "fast"}, "Enemy5": {"flap": 0.5}}})",
         {"templates/enemies.json: kinds.Enemy3.typeItem: unknown pickup kind \"Egg\"; the built-in value is "
          "used",
          "templates/enemies.json: kinds.Enemy4.flap: expected a number, got \"fast\""},
         [](const Built& b) {
             EXPECT_EQ(b.loader.arrEnemy[2]->GetComponent<Enemy>()->typeItem, TypeItem::Trung);
             EXPECT_EQ(b.Flap(4), 0.5f) << "a field after the bad ones is still read";
         }},
        {"collider beyond float range",
         "enemies.json",
         R"({"kinds": {"Enemy1": {"collider": [1e300, 1]}}})",
         {"kinds.Enemy1.collider: expected [x, y] or [x, y, z] of numbers within float range, got "
          "[1e+300,1]"},
         [](const Built& b) {
             // 1e300 fits a double but not a float, whose largest value is about 3.4e38, so the
             // number parses and is turned down only when the vector is read.
             EXPECT_EQ(b.Collider(0), (engine::Vec2{0.5f, 0.45f}));
         }},
        {"collider far too big, flap kept",
         "enemies.json",
         R"({"kinds": {"Enemy1": {"collider": [0.5, 40], "flap": 0.3}}})",
         {"kinds.Enemy1.collider: must be 0.01..10 each, got [0.5, 40]"},
         [](const Built& b) {
             // The height decides here: 0.5 in the file equals the built-in width, while 40 is
             // over the limit of 10 and must leave 0.45 in place.
             EXPECT_EQ(b.Collider(0), (engine::Vec2{0.5f, 0.45f}));
             EXPECT_EQ(b.Flap(0), 0.3f);
         }},
        {"a number no double holds",
         "enemies.json",
         R"({"kinds": {"Enemy1": {"collider": [1e400, 1]}}})",
         {"templates/enemies.json: kinds.Enemy1.collider[0]: number '1e400' is too large"},
         [](const Built& b) {
             // 1e400 is beyond even a double, which ends near 1.8e308, so the message names the
             // single element [0] and not the whole pair.
             EXPECT_EQ(b.Collider(0), (engine::Vec2{0.5f, 0.45f}));
         }},
        {"top level is a list",
         "enemies.json",
         R"([{"kinds": {}}])",
         {"templates/enemies.json: the top level is a list [...], not an object {...}; for every value of "
          "the "
          "file; the built-in value is used"},
         [](const Built& b) { EXPECT_NE(b.loader.arrEnemy[20], nullptr); }},
        {"a wing picture that does not exist",
         "enemies.json",
         R"({"kinds": {"Enemy2": {"frames": ["sprites/game/enemy2_a", "sprites/game/nope_b"]}}})",
         {"templates/enemies.json: kinds.Enemy2.frames[1]: no picture \"sprites/game/nope_b\""},
         [](const Built& b) {
             // Entry 1 of frames is frameB, which keeps its own picture when the named one is
             // missing.
             EXPECT_EQ(b.loader.arrEnemy[1]->child(0).GetComponent<FlapAnimator>()->frameB->logicalPath(),
                       "sprites/game/enemy2_b");
         }},
        {"a pickup picture that does not exist",
         "pickups.json",
         R"({"goGold": {"sprite": "sprites/game/missing", "size": [0.5, 0.5]}, "goSilver": {"size": [1e9, 1]}})",
         {"templates/pickups.json: goGold.sprite: no picture \"sprites/game/missing\"",
          "templates/pickups.json: goSilver.size: must be 0.01..5 each, got [1e+09, 1]"},
         [](const Built& b) {
             // The refused sprite does not take the size next to it down too: goGold still gets
             // the 0.5 by 0.5 from the file.
             EXPECT_EQ(b.director.goGold->node().GetComponent<engine::Collider2D>()->size,
                       (engine::Vec2{0.5f, 0.5f}));
         }},
        {"a special opponent's box beyond its range, a meteor's radius",
         "specials.json",
         R"({"barrier": {"collider": [0.9, 40]}, "meteors": {"ThienThach2": {"radius": 0.6}}})",
         {"templates/specials.json: barrier.collider: must be 0.01..5 each, got [0.9, 40]; the built-in "
          "value is "
          "used"},
         [](const Built& b) {
             // Slot 21 is the barrier. Its width of 0.9 is the same in the file and built in, so
             // the height of 0.34 shows that the pair was refused.
             EXPECT_EQ(b.Collider(21), (engine::Vec2{0.9f, 0.34f}));
             // The good radius in the same file is still applied, to slot 12 and not to its
             // neighbour 13, which stays at 0.55.
             EXPECT_EQ(b.loader.arrThienThach[12]->child(0).GetComponent<engine::Collider2D>()->radius, 0.6f);
             EXPECT_EQ(b.loader.arrThienThach[13]->child(0).GetComponent<engine::Collider2D>()->radius,
                       0.55f);
         }},
        {"a burst of a million sparks",
         "effects.json",
         R"({"enemyDie": {"sparks": {"count": 1000000}, "flash": {"duration": -1}}})",
         {"templates/effects.json: enemyDie.flash.duration: must be 0.01..10, got -1",
          "templates/effects.json: enemyDie.sparks.count: must be 0..500, got 1000000"},
         [](const Built&) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The process id keeps test processes running side by side out of each other's folder. The
        // rounds of one process share the name, so the folder is emptied before each.
        const fs::path root =
            fs::temp_directory_path() / ("starflock_enemies_templates_" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "templates");
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the build reads it.
        std::ofstream(root / "templates" / c.file) << c.text;
        // Comes before the roots are set and the subscription is made, so that the reset cannot
        // undo either of them.
        engine::Resets::All();
        engine::Log::SetStderr(false);
        engine::Assets::SetRoots({root, STARFLOCK_ASSETS_DIR, STARFLOCK_GENERATED_DIR});
        std::vector<std::string> errors;
        // The callback writes into the local errors list by reference, so it has to be
        // unsubscribed before the round ends. Other log types are ignored.
        const int id = engine::Log::Subscribe([&](const engine::LogEntry& e) {
            if (e.type == engine::LogType::Error) errors.push_back(e.condition);
        });
        {
            // The block ends the scene's life before the unsubscribe, so errors logged while it is
            // torn down count as well.
            engine::Scene scene;
            scene.BeginBuild();
            GameSceneContext ctx{scene};
            ctx.world = &scene.CreateRoot("World");
            ctx.templates = &scene.CreateRoot("Templates");
            // The root is switched off before the build starts, so nothing placed under it is
            // active in the hierarchy.
            ctx.templates->SetActive(false);
            LoadMap& loader = ctx.world->CreateChild("LoadMap").AddComponent<LoadMap>();
            ctx.loadMap = &loader;
            // Needs world, templates and loadMap set in the context. It fills the loader's tables
            // and adds the EnemyManager that is looked up below.
            BuildEnemies(ctx);
            scene.EndBuild();
            c.check(Built{loader, *scene.FindComponent<EnemyManager>()});
        }
        engine::Log::Unsubscribe(id);
        // Fatal, because the loop below indexes the expected messages by the number of errors.
        // Pairs are matched in the order logged, which need not be the order in the file: the
        // effects case writes sparks first but expects the flash message first.
        ASSERT_EQ(errors.size(), c.messages.size()) << (errors.empty() ? "" : errors[0]);
        for (size_t i = 0; i < errors.size(); ++i)
            EXPECT_NE(errors[i].find(c.messages[i]), std::string::npos) << errors[i];
        fs::remove_all(root);
        // Leaves no state of this round to the next one or to later tests in the process.
        engine::Resets::All();
        engine::Log::SetStderr(true);
    }
}

}  // namespace
}  // namespace game::testing
