// The upgrade panel on the shop screen: fill of the level rows, prices from the configuration record, buying
// and the top level.
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/prefs/PrefStore.h"
#include "game/core/PrefKeys.h"
#include "game/meta/UpgradeManager.h"
#include "tests/engine/core/EngineFixture.h"
#include "tests/game/meta/MenusFixture.h"

namespace game {
namespace {

using engine::Prefs;
using testing::MenusFixture;

// Works the shop's upgrade panel from outside: a test stores levels and a coin balance, switches
// the game to the SHOP state, steps frames, then reads sprites, labels, button states and stored
// levels back. The power and maximum-power rows draw on the same coins, so a purchase in one can
// change the button of the other. A level has to be stored before the shop opens, and a press
// needs time before its effect is read. The fill formula is checked on its own, without a scene.
TEST(UpgradeFill, TenthsOfTheTableInWholeIndicators) {
    struct Case {
        // Level p in a table of n entries fills 10 * p / n indicators, cut down to a whole number:
        // 4 of 11 gives 40 / 11 = 3.6, so 3. An empty table has to give 0 instead of dividing by
        // zero.
        int p, n, f;
    } cases[] = {{4, 11, 3}, {9, 11, 8}, {0, 11, 0}, {10, 11, 9}, {1, 6, 1}, {5, 6, 8}, {3, 0, 0}};
    for (const Case& c : cases) EXPECT_EQ(UpgradeManager::Filled(c.p, c.n), c.f) << c.p << " of " << c.n;
}

class Upgrades : public MenusFixture {
  protected:
    UpgradeManager& up() { return *Path("Canvas/Shop/Upgrades").GetComponent<UpgradeManager>(); }
    void OpenShop() {
        gm().ChangeState(Scene::SHOP);
        Frames(2);
    }
    // An indicator counts as filled when it shows spritePer[1]; each comparison adds 0 or 1. Each
    // child of the row must carry a UiImage.
    int FilledIn(const engine::Node& row) {
        int n = 0;
        for (int k = 0; k < row.childCount(); ++k)
            n += row.child(k).GetComponent<engine::UiImage>()->sprite == up().spritePer[1];
        return n;
    }
    // Every filled indicator comes before every empty one.
    bool FilledFirst(const engine::Node& row) {
        // Stays true from the first unfilled indicator on, so full, empty, full fails at the
        // third. A row of one kind passes.
        bool empty = false;
        for (int k = 0; k < row.childCount(); ++k) {
            bool full = row.child(k).GetComponent<engine::UiImage>()->sprite == up().spritePer[1];
            if (full && empty) return false;
            empty = empty || !full;
        }
        return true;
    }
    // The purchase takes effect after the button's 0.2 s press animation; 0.3 s leaves a margin
    // before the caller reads the result.
    void Buy(engine::UiButton& b) {
        b.Click();
        Seconds(0.3f);
    }
    const DataGame& data() { return gm().data(); }
};

TEST_F(Upgrades, ALevelShowsItsValuePriceAndFill) {
    // The literals below depend on this size: with 11 entries, level 4 fills 3 indicators.
    ASSERT_EQ(data().valuePower.size(), 11u);
    Prefs::SetInt(prefkeys::kPower, 4);
    OpenShop();
    EXPECT_EQ(FilledIn(*up().trnPerPower), 3);
    EXPECT_TRUE(FilledFirst(*up().trnPerPower));
    EXPECT_EQ(up().txtPricePower->text, std::to_string(data().pricePower[4]));
    EXPECT_EQ(up().txtValuePower->text, "+1.45");
    // "maxpower" was never written: level 0, nothing filled.
    EXPECT_FALSE(Prefs::HasKey(prefkeys::kMaxPower));
    EXPECT_EQ(FilledIn(*up().trnPerMax), 0);
    EXPECT_EQ(up().txtPriceMax->text, std::to_string(data().priceMax[0]));
    EXPECT_FALSE(up().btnUpgradePower->interactable) << "no coins";
}

TEST_F(Upgrades, BuyingRaisesTheLevelAndSpendsTheLoadedPrice) {
    gm().ChangeCoin(1000);
    OpenShop();
    // The power level starts at 1 here, so the entry at index 1 pays for the step to level 2 and
    // the label then moves on to index 2.
    const int price = data().pricePower[1];
    ASSERT_TRUE(up().btnUpgradePower->interactable);
    Buy(*up().btnUpgradePower);
    EXPECT_EQ(Prefs::GetInt(prefkeys::kPower), 2);
    EXPECT_EQ(gm().coin, 1000 - price);
    EXPECT_EQ(up().txtPricePower->text, std::to_string(data().pricePower[2]));
    auto* coinLabel = Path("Canvas/Shop/Coin").GetComponent<engine::UiText>();
    EXPECT_EQ(coinLabel->text, std::to_string(1000 - price)) << "the shop's coin label follows the purchase";
}

TEST_F(Upgrades, TwoQuickPressesBuyOnlyWhatTheBalancePays) {
    OpenShop();
    const int price = data().pricePower[1];
    gm().ChangeCoin(price + 10);
    OpenShop();
    ASSERT_TRUE(up().btnUpgradePower->interactable);
    up().btnUpgradePower->Click();
    up().btnUpgradePower->Click();  // within the 0.2 s press animation of the first
    Seconds(0.3f);
    EXPECT_EQ(Prefs::GetInt(prefkeys::kPower), 2);
    EXPECT_EQ(gm().coin, 10);
}

// At the top the row used to keep an empty look and a blank plate with a coin: it read as level 0.
TEST_F(Upgrades, TheLastPurchaseShowsAFullRowAndMaxWithoutACoin) {
    // One below the top: the table's last index is 10, and 9 of 11 fills 90 / 11 = 8 indicators.
    Prefs::SetInt(prefkeys::kPower, 9);
    gm().ChangeCoin(100000);
    OpenShop();
    engine::Node& coin = *up().btnUpgradePower->node().Find(UpgradeManager::kCoinIcon);
    EXPECT_EQ(FilledIn(*up().trnPerPower), 8);
    EXPECT_TRUE(coin.activeSelf());
    Buy(*up().btnUpgradePower);
    EXPECT_EQ(Prefs::GetInt(prefkeys::kPower), 10);
    EXPECT_EQ(up().txtPricePower->text, "MAX");
    EXPECT_FALSE(coin.activeSelf());
    EXPECT_EQ(up().txtValuePower->text, "");
    EXPECT_FALSE(up().btnUpgradePower->interactable);
    // The fill formula alone gives 9 for level 10 of 11, so the full row at the top needs a case
    // of its own.
    EXPECT_EQ(FilledIn(*up().trnPerPower), up().trnPerPower->childCount()) << "the whole row is full";
    // Whatever is bought next, with any balance, the top stays off.
    Buy(*up().btnUpgradeMax);
    EXPECT_EQ(Prefs::GetInt(prefkeys::kMaxPower), 1);
    EXPECT_FALSE(up().btnUpgradePower->interactable);
    EXPECT_TRUE(up().btnUpgradeMax->interactable);
}

// Each level brought inside is told once, naming the preference file and the field.
TEST_F(Upgrades, AStoredLevelOutsideItsTableIsBroughtInside) {
    const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                       ("starflock-upgrades-" + std::to_string(::getpid()) + ".json");
    // The process id keeps parallel runs apart, and removing the file first keeps stored levels of
    // an earlier run out of the cases.
    std::filesystem::remove(file);
    Prefs::Open(file);
    const int topMax = static_cast<int>(data().valueMax.size()) - 1;
    struct Case {
        int power, max;          // stored
        int wantPower, wantMax;  // stored once the shop has shown them
    } cases[] = {
        {42, 9, 10, topMax},
        {-5, -5, 0, 0},
        {INT32_MAX, INT32_MIN, 10, 0},
        {3, 2, 3, 2},
    };
    for (const Case& c : cases) {
        Prefs::SetInt(prefkeys::kPower, c.power);
        Prefs::SetInt(prefkeys::kMaxPower, c.max);
        std::vector<std::string> warnings;
        {
            // The capture lives in this block alone, so its lines are copied out before it ends.
            const engine::test::LogCapture log;
            OpenShop();
            gm().ChangeState(Scene::HOME);
            Frames(2);
            OpenShop();  // shown again: nothing left to tell
            warnings = log.Lines(engine::LogType::Warning);
        }
        EXPECT_EQ(Prefs::GetInt(prefkeys::kPower), c.wantPower) << c.power;
        EXPECT_EQ(Prefs::GetInt(prefkeys::kMaxPower), c.wantMax) << c.max;
        EXPECT_EQ(up().btnUpgradeMax->interactable, false) << "no coins, or at the top";
        // One warning per corrected level: stored -5 and -5 gives 2, stored 3 and 2 gives 0. The
        // second visit to the shop must not add to it.
        const size_t told = (c.power != c.wantPower) + (c.max != c.wantMax);
        ASSERT_EQ(warnings.size(), told) << ::testing::PrintToString(warnings);
        for (const std::string& w : warnings) EXPECT_EQ(w.rfind(file.string() + ": '", 0), 0u) << w;
        if (c.power != c.wantPower) {  // the maximum-power row loads first
            EXPECT_NE(warnings.back().find("'power' " + std::to_string(c.power)), std::string::npos)
                << warnings.back();
        }
        gm().ChangeState(Scene::HOME);
        Frames(2);
    }
    // Moves the preferences off the file before it is deleted.
    Prefs::OpenInMemory();
    std::filesystem::remove(file);
}

TEST_F(Upgrades, BothButtonsFollowTheBalanceAfterAPurchase) {
    // Enough for the power level or the first max level, not for both.
    const int power = data().pricePower[1], max = data().priceMax[0];
    // This is the sum of both prices less one. With prices 100 and 60 the balance is 159: either
    // is affordable, but paying 100 leaves 59, one short of the other.
    gm().ChangeCoin(std::max(power, max) + std::min(power, max) - 1);
    OpenShop();
    EXPECT_TRUE(up().btnUpgradePower->interactable);
    EXPECT_TRUE(up().btnUpgradeMax->interactable);
    Buy(*up().btnUpgradePower);
    EXPECT_EQ(up().btnUpgradeMax->interactable, max <= gm().coin);
    EXPECT_FALSE(up().btnUpgradeMax->interactable);
}

}  // namespace
}  // namespace game
