// The enemy and pickup templates as the composition root builds them from the designer files, and what a
// broken designer file does.
#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "game/enemies/Enemy1.h"
#include "game/enemies/Enemy12.h"
#include "game/enemies/Enemy18.h"
#include "game/enemies/Enemy9.h"
#include "game/enemies/EnemyKinds.h"
#include "game/enemies/FlapAnimator.h"
#include "tests/game/enemies/EnemyFixture.h"

namespace game::testing {
namespace {

class TemplatesTest : public EnemyFixture {};

TEST_F(TemplatesTest, EveryKindHasItsTemplateAtItsValue) {
    ASSERT_EQ(loader_->arrEnemy.size(), static_cast<size_t>(TypeEnemy::Enemy18) + 1);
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
    ASSERT_EQ(ActiveItems(TypeItem::BonusBullet), 1);
    std::vector<Item*> items;
    director_->node().GetComponentsInChildren(items);
    EXPECT_EQ(items[0]->typeBullet, TypeBullet::Bullet4);
    EXPECT_EQ(items[0]->node().position(), (engine::Vec3{1.5f, 7, 0}));
}

// A broken designer value: one message with the file and the field, the rest of the game built as usual.
TEST(TemplatesFileTest, ABadDesignerValueNamesItsFileAndFieldOnce) {
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / "starflock_enemies_templates";
    fs::create_directories(root / "templates");
    std::ofstream(root / "templates" / "enemies.json")
        << R"({"kinds": {"Enemy3": {"typeItem": "Egg"}, "Enemy4": {"flap": "fast"}}})";
    engine::FrameLoop::ResetServices();
    engine::Log::SetStderr(false);
    ResetGameStatics();
    engine::Assets::SetRoots({root, STARFLOCK_ASSETS_DIR, STARFLOCK_GENERATED_DIR});
    std::vector<std::string> errors;
    const int id = engine::Log::Subscribe([&](const engine::LogEntry& e) {
        if (e.type == engine::LogType::Error) errors.push_back(e.condition);
    });
    {
        engine::Scene scene;
        scene.BeginBuild();
        GameSceneContext ctx{scene};
        ctx.world = &scene.CreateRoot("World");
        ctx.templates = &scene.CreateRoot("Templates");
        ctx.templates->SetActive(false);
        LoadMap& loader = ctx.world->CreateChild("LoadMap").AddComponent<LoadMap>();
        ctx.loadMap = &loader;
        BuildEnemies(ctx);
        scene.EndBuild();
        EXPECT_EQ(loader.arrEnemy[2]->GetComponent<Enemy>()->typeItem, TypeItem::Trung)
            << "the built-in value";
        EXPECT_NE(loader.arrEnemy[20], nullptr) << "every template is still built";
    }
    engine::Log::Unsubscribe(id);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("enemies.json"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("kinds.Enemy3.typeItem"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("Egg"), std::string::npos) << errors[0];
    fs::remove_all(root);
    ResetGameStatics();
    engine::FrameLoop::ResetServices();
    engine::Log::SetStderr(true);
}

}  // namespace
}  // namespace game::testing
