// The bonus shop: prices by place, selection and its animations, the background click regions, the quantity
// popup's limits and buying.
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/prefs/PrefStore.h"
#include "game/core/PrefKeys.h"
#include "game/meta/GameData.h"
#include "tests/game/meta/MenusFixture.h"

namespace game {
namespace {

using engine::Prefs;
using engine::Vec2;
using testing::MenusFixture;

// Drives the bonus shop inside the menus scene and compares what each selection, click and
// purchase leaves behind in three places: the nodes on screen, the stock stored in Prefs and the
// coin balance of gm(). A typical test stores its stock and coins first, opens the shop, selects
// an item, then acts through the popup's buttons or calls the shop directly. A purchase works on
// the current selection, so SetSelect has to come before it. The last test needs no scene: it
// feeds broken price lists to the reader and checks its messages.
class BonusShop : public MenusFixture {
  protected:
    // Builds the event by hand with the dimmer as target, so no hit test takes part and the
    // position alone decides the outcome.
    void ClickBackground(Vec2 world) {
        engine::PointerEvent e;
        e.worldPosition = world;
        e.target = shop().goBg.get();
        shop().OnPointerClick(e);
    }
    // Takes a sibling place, not a bonus type. Place 0 belongs to the dimmer, so the items start
    // at 1.
    int PriceAt(int place) { return GameData::Instance->ShopInfors[static_cast<size_t>(place)].Price; }
};

TEST_F(BonusShop, EveryItemTakesThePriceAtItsPlaceWhenFirstShown) {
    // Moved before the first showing: the rocket now sits where the first weapon did and takes that price.
    engine::Node& rocket = Item(TypeBonus::Rocket).node();
    rocket.SetSiblingIndex(1);
    OpenBonusShop();
    EXPECT_EQ(rocket.SiblingIndex(), 1);  // the dimmer keeps place 0
    EXPECT_EQ(Item(TypeBonus::Rocket).price, PriceAt(1));
    // Putting the rocket at place 1 pushed this item from 1 to 2, so it takes the price of its new
    // place.
    EXPECT_EQ(Item(TypeBonus::Bullet1).price, PriceAt(2));
    EXPECT_EQ(Item(TypeBonus::Rocket).txtCoin->text, std::to_string(PriceAt(1)));
    // A selection moves the item to the last place; the price stays what it was.
    ItemShop& first = Item(TypeBonus::Bullet1);
    const int before = first.price;
    shop().SetSelect(first);
    EXPECT_EQ(first.node().SiblingIndex(), first.node().parent()->childCount() - 1);
    // The second showing finds the item in the last place, where a price looked up by place again
    // could come out different.
    shop().node().SetActive(false);
    shop().node().SetActive(true);
    Frames(2);
    EXPECT_EQ(first.price, before);
}

TEST_F(BonusShop, ShippedPricesFollowTheGridAndTheAsset) {
    OpenBonusShop();
    const ShopPrices& prices = ShopPrices::Load();
    // The items got their prices by place while Of() goes by bonus type, so this fails once the
    // order of the items no longer agrees with the price list.
    for (TypeBonus t : kAllBonuses) EXPECT_EQ(Item(t).price, prices.Of(t)) << Name(t);
    EXPECT_EQ(prices.Of(TypeBonus::Bullet2), 150);  // the scenario's bonus
}

TEST_F(BonusShop, SelectingAnotherItemStopsAndResetsTheFirst) {
    OpenBonusShop();
    ItemShop& a = Item(TypeBonus::Bullet3);
    ItemShop& b = Item(TypeBonus::Rocket);
    EXPECT_FALSE(a.bullet.IsPlaying());
    shop().SetSelect(a);
    // Twelve frames carry scale and rotation clearly off their rest values of 1 and 0; the bounds
    // below ask for movement, not for an exact pose.
    Frames(12);
    EXPECT_TRUE(a.bullet.IsPlaying());
    EXPECT_TRUE(a.eff.IsPlaying());
    EXPECT_GT(a.img->node().localScale().x, 1.01f);
    EXPECT_GT(a.imgEff->node().localRotation(), 10.0f);
    EXPECT_TRUE(shop().goBg->activeSelf());
    EXPECT_TRUE(shop().trnSelect->activeSelf());

    shop().SetSelect(b);
    EXPECT_FALSE(a.bullet.IsPlaying());
    EXPECT_FALSE(a.eff.IsPlaying());
    // Exact equality holds only if deselecting writes the rest pose back. Merely stopping the
    // animation would leave the item at whatever size and angle it had reached.
    EXPECT_EQ(a.img->node().localScale().x, 1.0f);
    EXPECT_EQ(a.imgEff->node().localRotation(), 0.0f);
    EXPECT_TRUE(b.bullet.IsPlaying());
    EXPECT_EQ(shop().itemSelect, &b);
    // The selected item draws right above the dimmer.
    EXPECT_EQ(b.node().SiblingIndex(), shop().goBg->SiblingIndex() + 1);
}

// A click on the dimmer can end in three ways: the selection is cleared and the shop stays open,
// the shop closes, or another item becomes the selected one.
TEST_F(BonusShop, BackgroundClicksPickAnotherItemClearTheSelectionOrClose) {
    OpenBonusShop();
    struct Case {
        const char* what;
        Vec2 world;
        bool shopOpen, selected;  // a closing shop keeps its selection until it is shown again
    } cases[] = {
        {"inside the frame, beside the items", {2.9f, 3.0f}, true, false},
        {"on the frame's corner", {-3.0f, -3.1f}, true, false},
        {"right of the frame", {3.2f, 0.0f}, false, true},
        {"below the frame and the items", {0.0f, -3.4f}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An earlier case may have closed the shop, so each one shows it again and gives it a
        // frame before selecting.
        shop().node().SetActive(true);
        Frames(1);
        shop().SetSelect(Item(TypeBonus::Bullet1));
        ClickBackground(c.world);
        EXPECT_EQ(shop().node().activeSelf(), c.shopOpen);
        EXPECT_EQ(shop().itemSelect != nullptr, c.selected);
        if (c.shopOpen) {
            EXPECT_FALSE(shop().trnSelect->activeSelf());
        }
    }

    // On a dimmed item the query finds it and selects it instead.
    shop().node().SetActive(true);
    Frames(1);
    shop().SetSelect(Item(TypeBonus::Bullet1));
    ItemShop& other = Item(TypeBonus::Upgrade);
    // The event still names the dimmer as its target, so the shop has to find the item from the
    // world position alone.
    ClickBackground(other.node().position().xy());
    EXPECT_EQ(shop().itemSelect, &other);
    EXPECT_TRUE(shop().trnSelect->activeSelf());

    // Only the dimmer counts: a click that landed on something else does nothing.
    engine::PointerEvent e;
    // The same point closed the shop in the table above, so staying open can only come from the
    // different target.
    e.worldPosition = {3.2f, 0};
    e.target = &shop().node();
    shop().OnPointerClick(e);
    EXPECT_TRUE(shop().node().activeSelf());
}

// With 400 coins at 150 each, two units cost 300 and fit while a third would make 450. Buying two
// leaves 400 - 300 = 100 coins and raises the stock from 3 to 5.
TEST_F(BonusShop, ThePopupKeepsPurchasesWithinTheBalance) {
    Prefs::SetInt("Bullet2", 3);
    gm().ChangeCoin(400);
    OpenBonusShop();
    ItemShop& item = Item(TypeBonus::Bullet2);
    // An ASSERT, because all the amounts below are worked out from 150.
    ASSERT_EQ(item.price, 150);
    shop().SetSelect(item);
    PopupBuy& p = popup();
    EXPECT_EQ(p.ImgIcon->sprite, item.img->sprite);
    EXPECT_FALSE(p.ButtonSub->interactable);
    EXPECT_FALSE(p.ButtonOk->interactable) << "nothing to buy at 0";
    EXPECT_TRUE(p.ButtonSub->disabledSprite) << "a disabled minus has a look of its own";
    EXPECT_TRUE(p.ButtonPlus->disabledSprite);
    p.ButtonPlusClick();
    EXPECT_TRUE(p.ButtonPlus->interactable);
    p.ButtonPlusClick();
    EXPECT_FALSE(p.ButtonPlus->interactable) << "a third unit would cost 450 of 400";
    EXPECT_TRUE(p.ButtonSub->interactable);
    EXPECT_TRUE(p.ButtonOk->interactable);
    EXPECT_EQ(p.TxtPrice->text, "300");
    EXPECT_EQ(p.TxtNumber->text, "2");
    p.ButtonOkClick();
    EXPECT_EQ(gm().coin, 100);
    EXPECT_EQ(Prefs::GetInt("Bullet2"), 5);
    EXPECT_EQ(item.txtCount->text, "x5");
    EXPECT_FALSE(shop().trnSelect->activeSelf());
    EXPECT_EQ(shop().itemSelect, &item) << "closing the popup keeps the selection";
    EXPECT_TRUE(shop().goBg->activeSelf());

    // Nothing bought costs nothing.
    shop().SetSelect(item);
    // Calls the handler directly although the button is disabled at 0, so the handler itself has
    // to cope with an empty purchase and still close the popup.
    popup().ButtonOkClick();
    EXPECT_EQ(gm().coin, 100);
    EXPECT_EQ(Prefs::GetInt("Bullet2"), 5);
    EXPECT_FALSE(shop().trnSelect->activeSelf());
}

// Two rockets bought and spent by a level start still read "x2" when the shop came back.
TEST_F(BonusShop, EveryShowingReadsTheStockAsStored) {
    const struct {
        int stored;
        const char* label;
    } cases[] = {{2, "x2"}, {0, "x0"}, {7, "x7"}};
    for (const auto& c : cases) {
        Prefs::SetInt("Rocket", c.stored);  // bought, or spent by the level start
        OpenBonusShop();
        EXPECT_EQ(Item(TypeBonus::Rocket).txtCount->text, c.label);
        // Hiding the shop makes the next turn's opening a new showing, which is when the label has
        // to be read again.
        shop().node().SetActive(false);
    }
}

// Whole totals in plain digits: 100000 once read "1e+05".
TEST_F(BonusShop, PricesAreWrittenInPlainDigits) {
    // A fraction is kept, as in 150.5, while whole totals show no decimal point. 12000000 lies
    // below 2^24, so a float holds it exactly and the digits can be compared.
    const struct {
        float value;
        const char* text;
    } cases[] = {{100000, "100000"}, {300, "300"}, {150.5f, "150.5"}, {0, "0"}, {12000000, "12000000"}};
    for (const auto& c : cases) EXPECT_EQ(PopupBuy::PriceText(c.value), c.text);
}

// Taking 3 from a stock of 2 would give -1; the change is refused whole rather than cut down to 0.
TEST_F(BonusShop, AStockCannotGoNegative) {
    OpenBonusShop();
    Prefs::SetInt("Rocket", 2);
    shop().SetSelect(Item(TypeBonus::Rocket));
    std::vector<std::string> log;
    // The callback writes into the local vector by reference, so it must be unsubscribed before
    // that vector goes away.
    int id = engine::Log::Subscribe([&](const engine::LogEntry& e) { log.push_back(e.condition); });
    shop().ChangeValue(-3);
    engine::Log::Unsubscribe(id);
    EXPECT_EQ(Prefs::GetInt("Rocket"), 2);
    // Ends the test here if nothing was logged, since back() on an empty vector is undefined.
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "abc");
    shop().UnSelect();
    shop().ChangeValue(4);  // no selection: nothing happens
    EXPECT_EQ(Prefs::GetInt("Rocket"), 2);
}

// Buying up to the bound works; one unit past it is refused whole: no coins are taken, nothing is added, and
// the popup does not offer it.
TEST_F(BonusShop, AStockStopsAtItsBoundWithoutTakingCoins) {
    // Far more than the two single units cost, so refusing one more is down to the stock bound and
    // not to the balance.
    gm().ChangeCoin(1000000);
    OpenBonusShop();
    for (TypeBonus type : {TypeBonus::Bullet2, TypeBonus::Rocket}) {
        SCOPED_TRACE(Name(type));
        const int32_t bound = prefkeys::MaxBonusStock(type);
        ItemShop& item = Item(type);
        // One below the bound: the first unit just fits and the next does not.
        Prefs::SetInt(Name(type), bound - 1);
        shop().SetSelect(item);
        PopupBuy& p = popup();
        p.ButtonPlusClick();
        EXPECT_FALSE(p.ButtonPlus->interactable) << "the stock is full with this unit";
        // Read anew for each type, because the purchase of the previous type already lowered the
        // balance.
        const int32_t coin = gm().coin;
        shop().ChangeValue(1);
        EXPECT_EQ(Prefs::GetInt(Name(type)), bound);
        EXPECT_EQ(gm().coin, coin - item.price);
        // The shop is called past the popup, so its own check has to refuse. INT32_MAX on top of a
        // full stock does not fit into 32 bits, so a check that adds first in int32_t would
        // overflow.
        for (int32_t more : {1, 1000, INT32_MAX}) {
            shop().ChangeValue(more);
            EXPECT_EQ(Prefs::GetInt(Name(type)), bound) << more;
            EXPECT_EQ(gm().coin, coin - item.price) << more;
        }
        EXPECT_EQ(item.txtCount->text, "x" + std::to_string(bound));
    }
    // A purchase the balance cannot pay adds nothing either.
    Prefs::SetInt("Bullet1", 0);
    shop().SetSelect(Item(TypeBonus::Bullet1));
    const int32_t coin = gm().coin;
    gm().ChangeCoin(-coin);
    shop().ChangeValue(1);
    EXPECT_EQ(Prefs::GetInt("Bullet1"), 0);
    EXPECT_EQ(gm().coin, 0);
}

TEST_F(BonusShop, StartHidesTheShopAndPlaysTheChosenLevel) {
    OpenBonusShop();
    auto* start = Path("Canvas/SelectLevel/BonusShop/Play").GetComponent<engine::UiButton>();
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->Label(), "START");
    start->Click();
    // The button acts after its press animation, so time has to run before the scene is read.
    Seconds(0.3f);
    EXPECT_EQ(GameManager::scene, Scene::GAMEPLAY);
    EXPECT_FALSE(shop().node().activeSelf());
}

// Some texts break more than one rule, which fixes the order of the checks. Laser is reported
// although Bullet2 is missing too, so unknown names come before missing ones; a Bullet1 out of
// range is reported before the absent Bullet2.
TEST(ShopPriceList, BrokenEntriesNameTheField) {
    struct Case {
        const char* json;
        const char* error;
    } cases[] = {
        {R"({"price": {}})", "prices: missing"},
        {R"({"prices": [120]})", "prices: expected an object"},
        {R"({"prices": {"Bullet1": 1, "Laser": 5}})", "prices.Laser: no such bonus"},
        {R"({"prices": {"Bullet1": 1}})", "prices.Bullet2: missing"},
        {R"({"prices": {"Bullet1": 1, "Bullet2": -4}})", "prices.Bullet2: must be 0..1000000000, got -4"},
        {R"({"prices": {"Bullet1": 2000000000}})", "prices.Bullet1: must be 0..1000000000, got 2000000000"},
        {R"({"prices": {"Bullet1": 1e300}})", "prices.Bullet1: expected an integer, got 1e+300"},
        {R"({"prices": {"Bullet1": "cheap"}})", "prices.Bullet1: expected an integer"},
    };
    for (const Case& c : cases) {
        ShopPrices p;
        std::string err;
        // parse() throws on malformed text, so every row has to be valid JSON that is wrong only
        // in its content.
        EXPECT_FALSE(ShopPrices::Read(nlohmann::json::parse(c.json), p, err)) << c.json;
        // rfind from position 0 can match only at the very start, so the message must begin with
        // the expected text and may go on after it.
        EXPECT_EQ(err.rfind(c.error, 0), 0u) << err;
    }
}

}  // namespace
}  // namespace game
