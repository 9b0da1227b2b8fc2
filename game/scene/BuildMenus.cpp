// The menu screens on the 720x1280 canvas: home with its carousel and settings panel, the level map with its
// path and the bonus shop over it, and the shop screen with the upgrade panel.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "engine/assets/AssetStore.h"
#include "engine/core/Log.h"
#include "engine/flow/Tween.h"
#include "engine/physics/Physics2D.h"
#include "game/core/GameManager.h"
#include "game/core/Types.h"
#include "game/gameplay/HomeManager.h"
#include "game/gameplay/Slide.h"
#include "game/levels/PathData.h"
#include "game/meta/GameData.h"
#include "game/meta/ItemShop.h"
#include "game/meta/LevelButtonLook.h"
#include "game/meta/Lines.h"
#include "game/meta/PanelShop.h"
#include "game/meta/PopupBuy.h"
#include "game/meta/SelectLevelManager.h"
#include "game/meta/ShopManager.h"
#include "game/meta/UpgradeManager.h"
#include "game/scene/GameScene.h"
#include "game/scene/UiKit.h"

namespace game {

using engine::Node;
using engine::TextAlign;
using engine::UiButton;
using engine::UiImage;
using engine::UiText;
using engine::Vec2;
using engine::Vec3;

namespace {

constexpr float kScreenHalfHeight = 640;  // canvas units
constexpr float kUnitsPerWorld = 1.0f / engine::Canvas::kWorldPerUnit;

// The coin counter every menu shows in the top right corner.
UiText& CoinCounter(Node& parent) {
    ui::Image(parent, "CoinBar", "ui/coin_bar", {214, 584});
    ui::Image(parent, "CoinIcon", "ui/coin", {118, 586}, {62, 62});
    UiText& t = ui::Text(parent, "Coin", "0", {228, 582}, {150, 56}, 38, ui::kGold);
    t.outlineWidth = 4;
    t.fitWidth = true;  // a long-hoarded balance stays on its bar
    return t;
}

// The dark strip along the top with the back button, a title and the coins.
UiButton& TopBar(Node& screen, const char* title) {
    ui::Image(screen, "TopBar", "ui/hud_frame", {0, 584}, {720, 124});
    UiButton& back = ui::Button(screen, "Back", "ui/icon_back", "", {-300, 584}, {96, 96});
    ui::Focus(back).back = true;
    UiText& t = ui::Text(screen, "Title", title, {-75, 586}, {300, 64}, 46);
    t.outlineWidth = 4;
    return back;
}

// A price on a button: the coin icon and the amount, the amount being the button's label.
UiText& PriceLabel(Node& button, Vec2 size, float fontSize) {
    UiText& price = ui::Text(button, "Price", "0", {24, 4}, {size.x - 90, size.y - 10}, fontSize);
    price.outlineWidth = 4;
    price.fitWidth = true;
    ui::Image(button, "CoinIcon", "ui/coin", {-size.x / 2 + 44, 2}, {48, 48});
    return price;
}

// ---- home
// ------------------------------------------------------------------------------------------------------

void BuildCarousel(Node& home) {
    // Pages sit a full screen apart, so the next one waits beyond the edge of the phone and slides in across
    // it.
    constexpr float kPageStep = 720;
    const char* pictures[] = {"ui/slide1", "ui/slide2", "ui/slide3"};
    Node& box = ui::Rect(home, "Carousel", {0, 118}, {560, 300});
    Slide& slide = box.AddComponent<Slide>();
    Node& strip = ui::Rect(box, "Strip", {0, 0}, {560, 300});
    for (int i = 0; i <= 3; ++i)
        ui::Image(strip, "Page" + std::to_string(i), pictures[i % 3], {kPageStep * static_cast<float>(i), 0},
                  {560, 300});
    // The dots sit on a dark pill so they read over the busy background.
    ui::Image(home, "DotsBar", "ui/coin_bar", {0, -62}, {168, 46});
    Node& dots = ui::Rect(home, "Dots", {0, -62}, {160, 30});
    for (int i = 0; i < 3; ++i)
        ui::Image(dots, "Dot" + std::to_string(i), "ui/dot_off", {-44.0f + 44.0f * static_cast<float>(i), 0},
                  {26, 26});
    for (const char* p : pictures) slide.sprites.push_back(ui::Sprite(p));
    slide.trnList = &strip;
    slide.trnDot = &dots;
    slide.dis = kPageStep * engine::Canvas::kWorldPerUnit;
    slide.spriteDots = {ui::Sprite("ui/dot_off"), ui::Sprite("ui/dot_on")};
}

void BuildSettings(Node& home, HomeManager& hm) {
    Node& panel = ui::Panel(home, "PanelSetting", true);
    panel.SetActive(false);
    auto& ps = panel.AddComponent<PanelSetting>();
    hm.panelSetting = &ps;
    ui::Image(panel, "Frame", "ui/panel_small", {0, -10}, {580, 440}).raycastTarget = true;
    ui::Image(panel, "Header", "ui/panel_header", {0, 206}, {460, 96});
    ui::Text(panel, "Title", "SETTINGS", {0, 213}, {380, 64}, 44).outlineWidth = 4;

    ui::Text(panel, "SoundLabel", "SOUND", {-70, 60}, {260, 60}, 42, ui::kWhite, TextAlign::Left);
    auto& sound = ui::Button(panel, "Sound", "ui/switch_on", "", {155, 60});
    ps.checkSound = sound.node().GetComponent<UiImage>();
    sound.AddListener([&ps, &sound] { ps.ClickSound(sound); });

    ui::Text(panel, "MusicLabel", "MUSIC", {-70, -80}, {260, 60}, 42, ui::kWhite, TextAlign::Left);
    auto& music = ui::Button(panel, "Music", "ui/switch_on", "", {155, -80});
    ps.checkMusic = music.node().GetComponent<UiImage>();
    music.AddListener([&ps, &music] { ps.ClickMusic(music); });

    auto& exit = ui::Button(panel, "Exit", "ui/icon_close", "", {262, 182}, {86, 86});
    ui::Focus(exit).back = true;
    exit.AddListener([&ps, &exit] { ps.ClickExit(exit); });
}

// The round buttons (104 tall) sit clear of the ad banner along the bottom edge, so that no press on them
// lands on the ad.
constexpr float kIconRowY = -640 + ui::kBannerHeight + 4 + 104 / 2;

void BuildHome(GameSceneContext& ctx) {
    Node& home = *ctx.homeScreen;
    HomeManager& hm = *ctx.home;
    ui::Image(home, "Background", "ui/home_bg", {0, 0}, {720, 1280}).raycastTarget = true;
    Node& logo = ui::Image(home, "Logo", "ui/logo", {0, 392}).node();
    engine::Tweens::LocalMoveY(logo, 404, 1.6f)
        .SetEase(engine::Ease::InOutSine)
        .SetLoops(-1, engine::LoopType::Yoyo);
    hm.trnLogo = &logo;
    hm.txtCoin = &CoinCounter(home);
    BuildCarousel(home);

    auto& start = ui::Button(home, "Start", "ui/button_green", "PLAY", {0, -146}, {}, 52);
    ui::Focus(start).first = true;
    start.AddListener([&hm, &start] { hm.OnClickStart(start); });
    auto& endless = ui::Button(home, "Endless", "ui/button_blue", "ENDLESS", {0, -270}, {}, 46);
    endless.AddListener([&hm, &endless] { hm.OnClickEndless(endless); });
    auto& shop = ui::Button(home, "Shop", "ui/button_orange", "SHOP", {0, -394}, {}, 46);
    shop.AddListener([&hm, &shop] { hm.OnClickShop(shop); });

    auto& setting = ui::Button(home, "Setting", "ui/icon_settings", "", {-190, kIconRowY}, {104, 104});
    setting.AddListener([&hm, &setting] { hm.OnClickSetting(setting); });
    auto& rate = ui::Button(home, "Rate", "ui/icon_rate", "", {0, kIconRowY}, {104, 104});
    rate.AddListener([&hm] { hm.OnClickRate(); });
    auto& more = ui::Button(home, "MoreGame", "ui/icon_more", "", {190, kIconRowY}, {104, 104});
    more.AddListener([&hm] { hm.OnClickMoreGame(); });

    BuildSettings(home, hm);
}

// ---- level map
// ---------------------------------------------------------------------------------------------------

constexpr char kMapPath[] = "Paths/LevelMap";

int CountLevels() {
    int count = 0;
    while (engine::Assets::Exists("Maps/Map" + std::to_string(count + 1))) ++count;
    return count;
}

// Where level i's button goes, in world units with the map as built: on control point i + 1 of the map path
// (the first point is the launch pad the way starts from). Levels the path does not reach continue its last
// step.
std::vector<Vec2> LevelSpots(const PathData* path, int levels) {
    std::vector<Vec2> spots;
    const auto& pts = path ? path->points : std::vector<Vec3>{};
    for (int i = 0; i < levels; ++i) {
        size_t k = static_cast<size_t>(i) + 1;
        if (k < pts.size()) {
            spots.push_back(pts[k].xy());
        } else {
            Vec2 prev = spots.empty() ? Vec2{0, -4.4f} : spots.back();
            spots.push_back(prev + Vec2{0, 1.8f});
        }
    }
    // A path that could not be read has had its message already; one that reads but is too short gets its
    // own, naming the file the store found.
    const auto file = engine::Assets::Resolve(kMapPath, ".json");
    if (path && file && levels > 0 && static_cast<int>(pts.size()) < levels + 1)
        engine::Log::Error(engine::Assets::Display(*file) + ": points: " + std::to_string(pts.size()) +
                           " control points reach " +
                           std::to_string(std::max<int>(0, static_cast<int>(pts.size()) - 1)) + " of the " +
                           std::to_string(levels) +
                           " levels (the first point is the start); extend tools/paths/LevelMap.json");
    return spots;
}

// The first level of each chapter: a chapter runs up to and including its boss level.
std::vector<int> ChapterStarts(int levels) {
    std::vector<int> starts;
    if (levels > 0) starts.push_back(1);
    for (int n = 1; n < levels; ++n) {
        const auto j = engine::Assets::LoadJson("Maps/Map" + std::to_string(n));
        if (!j || !j->is_object()) continue;  // the loader names a broken level when it is played
        const auto boss = j->find("haveBoss");
        if (boss != j->end() && boss->is_boolean() && boss->get<bool>()) starts.push_back(n + 1);
    }
    return starts;
}

constexpr std::array kChapterNames{"NEST BELT",    "AMBER MOONS",  "ICE RINGS", "STORM GIANT",
                                   "CRIMSON REEF", "VIOLET DRIFT", "DARK STAR"};

// A chapter's planet and banner beside the way, at the height of its first level and on the side the way is
// not, so the player sees where each boss's stretch of the map begins.
void ChapterArt(Node& content, int chapter, Vec2 firstLevel) {
    const float side = firstLevel.x > 0 ? -1.0f : 1.0f;
    const Vec2 at{side * 190, firstLevel.y + 70};
    const std::string k = std::to_string(chapter);
    Node& art = ui::Rect(content, "Chapter" + k, at, {300, 300});
    const size_t look = static_cast<size_t>(chapter - 1) % kChapterNames.size();
    ui::Image(art, "Planet", "ui/chapter" + std::to_string(look + 1), {0, 0}, {240, 240});
    ui::Image(art, "Banner", "ui/chapter_banner", {0, -140}, {300, 96});
    const std::string name =
        static_cast<size_t>(chapter) <= kChapterNames.size() ? kChapterNames[look] : "CHAPTER " + k;
    UiText& title = ui::Text(art, "Name", name, {0, -136}, {220, 50}, 30);
    title.outlineWidth = 3;
    title.fitWidth = true;
    UiText& number = ui::Text(art, "Number", "CHAPTER " + k, {0, -86}, {240, 36}, 26, ui::kGold);
    number.outlineWidth = 4;
}

Node& LevelMarker(Node& content) {
    Node& marker = ui::Rect(content, "Marker", {0, 0}, {220, 220});
    marker.AddComponent<UiImage>(ui::Sprite("ui/glow")).raycastTarget = false;
    marker.SetActive(false);
    return marker;
}

PanelShop& BuildBonusShop(GameSceneContext& ctx, Node& screen);

void BuildSelectLevel(GameSceneContext& ctx) {
    Node& screen = *ctx.selectScreen;
    SelectLevelManager& sl = *ctx.selectLevel;
    const PathData* path = engine::Assets::Load<PathData>(kMapPath, ReadPathData);
    const int levels = CountLevels();
    const std::vector<Vec2> spots = LevelSpots(path, levels);

    // The map runs from the bottom of the screen to a little above the highest point of the path; it is built
    // scrolled to its bottom, where the first levels are.
    float top = 6.4f;
    if (path)
        for (const Vec3& p : path->linePoints) top = std::max(top, p.y);
    for (Vec2 s : spots) top = std::max(top, s.y);
    const float height = std::ceil((top + 1.9f) * kUnitsPerWorld + kScreenHalfHeight);
    const float bottomY =
        height / 2 - kScreenHalfHeight;  // content's local y when its bottom meets the screen's

    Node& view = ui::Rect(screen, "Map", {0, 0}, {720, 1280});
    auto& scroll = view.AddComponent<engine::UiScroll>();
    Node& content = ui::Rect(view, "Content", {0, bottomY}, {720, height});
    scroll.content = &content;
    scroll.minY = -bottomY;
    scroll.maxY = bottomY;
    sl.trnContent = &content;

    // map_bg tiles vertically; stack as many as the map is tall.
    constexpr float kTile = 3200;
    const int tiles = static_cast<int>(std::ceil(height / kTile));
    for (int i = 0; i < tiles; ++i) {
        const float y = -height / 2 + kTile * (static_cast<float>(i) + 0.5f);
        ui::Image(content, "Background" + std::to_string(i), "ui/map_bg", {0, y}, {720, kTile})
            .raycastTarget = true;
    }

    // The launch pad the way starts from.
    if (path && !path->points.empty()) {
        constexpr float kPad = 150;
        Vec2 pad = path->points.front().xy() * kUnitsPerWorld;
        // Its glow ring whole above the bottom of the map, the way still starting under it.
        pad.y = std::max(pad.y, -kScreenHalfHeight + kPad / 2);
        ui::Image(content, "Pad", "ui/glow", {pad.x, pad.y - bottomY}, {kPad, kPad});
    }

    // Under the way, so the path and the buttons stay on top.
    const std::vector<int> chapters = ChapterStarts(levels);
    for (size_t c = 0; c < chapters.size(); ++c) {
        const Vec2 first = spots[static_cast<size_t>(chapters[c] - 1)] * kUnitsPerWorld;
        ChapterArt(content, static_cast<int>(c) + 1, {first.x, first.y - bottomY});
    }

    Node& linesNode = ui::Rect(content, "Lines", {0, 0}, {720, height});
    Lines& lines = linesNode.AddComponent<Lines>();
    lines.selectLevel = &sl;
    lines.scroll = &scroll;
    lines.pathData = path;
    lines.builtAt = linesNode.position();
    lines.spriteLines = {ui::Sprite("ui/path_open"), ui::Sprite("ui/path_closed")};
    UiImage& segment = ui::Image(*ctx.templates, "LineSegment", "ui/path_open", {0, 0}, {16, 38});
    lines.go = &segment.node();
    sl.lines = &lines;

    Node& marker = LevelMarker(content);
    sl.goEff = &marker;
    const auto open = ui::Sprite("ui/level_open"), current = ui::Sprite("ui/level_current");
    for (int i = 0; i < levels; ++i) {
        // World spot -> content space, with the content at its built scroll position.
        Vec2 at{spots[static_cast<size_t>(i)].x * kUnitsPerWorld,
                spots[static_cast<size_t>(i)].y * kUnitsPerWorld - bottomY};
        UiButton& b = ui::Button(content, "Level" + std::to_string(i + 1), "ui/level_open",
                                 std::to_string(i + 1), at, {130, 130}, 54);
        b.disabledSprite = ui::Sprite("ui/level_locked");
        if (auto* label = b.node().GetComponentInChildren<UiText>(true)) {
            label->node().SetLocalPosition({0, 6, 0});
            label->outlineWidth = 5;
        }
        auto& look = b.node().AddComponent<LevelButtonLook>();
        look.marker = &marker;
        look.open = open;
        look.current = current;
        sl.btnLevels.push_back(&b);
    }
    // Up and down walk the way from level to level, however it winds.
    for (size_t i = 1; i < sl.btnLevels.size(); ++i) {
        ui::Focus(*sl.btnLevels[i]).down = sl.btnLevels[i - 1];
        ui::Focus(*sl.btnLevels[i - 1]).up = sl.btnLevels[i];
    }

    UiButton& back = TopBar(screen, "LEVELS");
    back.AddListener([&sl, &back] { sl.ClickBack(back); });
    sl.txtCoin = &CoinCounter(screen);
    sl.panelShop = &BuildBonusShop(ctx, screen);
}

// ---- bonus shop
// ----------------------------------------------------------------------------------------------------

// What each bonus of the shop is, on the item: the weapon it drops at the level start, or what it does.
const char* BonusTitle(TypeBonus type) {
    switch (type) {
        case TypeBonus::Bullet1:
            return "BLASTER";
        case TypeBonus::Bullet2:
            return "HEAVY SHOT";
        case TypeBonus::Bullet3:
            return "NEEDLES";
        case TypeBonus::BulletAll:
            return "LEVEL UP";
        case TypeBonus::Upgrade:
            return "MAX FIRE";
        case TypeBonus::Bullet5:
            return "LASER";
        case TypeBonus::Bullet6:
            return "WING GUN";
        case TypeBonus::Bullet7:
            return "PARTICLES";
        case TypeBonus::Rocket:
            return "ROCKET";
    }
    return "";
}

ItemShop& ShopItem(Node& grid, TypeBonus type, Vec2 at) {
    Node& item = ui::Rect(grid, "Item" + std::string(Name(type)), at, {150, 190});
    item.AddComponent<UiImage>(ui::Sprite("ui/item_frame"));
    // With an item picked, the others lie under the dimmer, which picks the one tapped through it.
    ui::Focus(item.AddComponent<UiButton>()).throughCover = true;
    auto& box = item.AddComponent<engine::Collider2D>();  // the background click finds items by this
    box.size = {150, 190};
    box.isTrigger = true;
    ItemShop& shop = item.AddComponent<ItemShop>();
    shop.type = type;
    shop.imgEff = &ui::Image(item, "imgEff", "ui/item_glow", {0, 34}, {170, 170});
    shop.imgEff->color.a = 0.6f;
    shop.img = &ui::Image(item, "img", "ui/bonus_" + std::string(Name(type)), {0, 34}, {96, 96});
    // The stock comes first among the item's texts: it is the button's label.
    shop.txtCount = &ui::Text(item, "txtCount", "x0", {34, 74}, {80, 40}, 30, ui::kWhite, TextAlign::Right);
    shop.txtCount->outlineWidth = 4;
    shop.txtCount->fitWidth = true;
    UiText& name = ui::Text(item, "Name", BonusTitle(type), {0, -28}, {140, 28}, 22, ui::kWhite);
    name.outlineWidth = 3;
    name.fitWidth = true;
    ui::Image(item, "CoinIcon", "ui/coin", {-38, -61}, {32, 32});
    shop.txtCoin = &ui::Text(item, "txtCoin", "0", {14, -60}, {86, 36}, 30, ui::kInk);
    shop.txtCoin->outlineWidth = 0;
    shop.txtCoin->fitWidth = true;
    return shop;
}

PopupBuy& BuildPopup(Node& panel) {
    Node& node = ui::Rect(panel, "PopupBuy", {0, -470}, {560, 300});
    node.SetActive(false);
    PopupBuy& popup = node.AddComponent<PopupBuy>();
    ui::Image(node, "Frame", "ui/panel_small", {0, 0}, {560, 300}).raycastTarget = true;
    popup.ImgIcon = &ui::Image(node, "ImgIcon", "ui/bonus_Bullet1", {-180, 42});

    popup.ButtonSub = &ui::Button(node, "Sub", "ui/icon_minus", "", {-30, 42}, {92, 92});
    popup.ButtonSub->disabledSprite = ui::Sprite("ui/icon_minus_disabled");
    popup.ButtonSub->AddListener([&popup] { popup.ButtonSubClick(); });
    ui::Image(node, "NumberBox", "ui/coin_bar", {82, 42}, {110, 70});
    popup.TxtNumber = &ui::Text(node, "TxtNumber", "0", {82, 40}, {100, 64}, 48);
    popup.TxtNumber->fitWidth = true;
    popup.ButtonPlus = &ui::Button(node, "Plus", "ui/icon_plus", "", {194, 42}, {92, 92});
    popup.ButtonPlus->disabledSprite = ui::Sprite("ui/icon_plus_disabled");
    popup.ButtonPlus->AddListener([&popup] { popup.ButtonPlusClick(); });
    ui::Focus(*popup.ButtonPlus).first = true;  // the amount comes first

    // The buy button shows the total, so the price is always the one being paid.
    popup.ButtonOk = &ui::Button(node, "Ok", "ui/button_small_green", "", {40, -84}, {260, 96});
    popup.ButtonOk->disabledSprite = ui::Sprite("ui/button_disabled");
    popup.TxtPrice = &PriceLabel(popup.ButtonOk->node(), {260, 96}, 42);
    popup.ButtonOk->AddListener([&popup] { popup.ButtonOkClick(); });
    ui::Text(node, "Caption", "BUY", {-180, -84}, {120, 50}, 36, ui::kGold);

    auto& close = ui::Button(node, "Close", "ui/icon_close", "", {254, 126}, {76, 76});
    ui::Focus(close).back = true;
    close.AddListener([&popup] { popup.ButtonCloseClick(); });
    return popup;
}

PanelShop& BuildBonusShop(GameSceneContext& ctx, Node& screen) {
    Node& panel = ui::Panel(screen, "BonusShop", true);
    panel.SetActive(false);
    PanelShop& shop = panel.AddComponent<PanelShop>();
    // The frame spans the area where a tap on the dimmed background only clears the selection.
    const Vec2 frame{2 * PanelShop::kFrameHalfWidth * kUnitsPerWorld + 20,
                     2 * PanelShop::kFrameHalfHeight * kUnitsPerWorld + 20};
    ui::Image(panel, "Frame", "ui/panel", {0, 0}, frame).raycastTarget = true;
    ui::Image(panel, "Header", "ui/panel_header", {0, frame.y / 2 + 8}, {470, 98});
    ui::Text(panel, "Title", "BONUS SHOP", {0, frame.y / 2 + 15}, {400, 64}, 44).outlineWidth = 4;
    shop.txtCoin = &CoinCounter(panel);

    // The dimmer and the items share a parent: the selected item is moved above the dimmer. The grid's first
    // slot is the dimmer's, which is why the price list starts with an empty entry.
    Node& grid = ui::Rect(panel, "Items", {0, -30}, {600, 600});
    Node& dim = ui::Rect(grid, "Dimmer", {0, 30}, {720, 1280});
    dim.AddComponent<UiImage>(engine::Sprite::White()).color = {0.02f, 0.02f, 0.08f, 0.72f};
    dim.SetActive(false);
    shop.goBg = &dim;
    GameData& data = ctx.scene.CreateRoot("GameData").AddComponent<GameData>();
    data.ShopInfors.push_back({0});
    const ShopPrices& prices = ShopPrices::Load();
    for (size_t i = 0; i < std::size(kAllBonuses); ++i) {
        const float col = static_cast<float>(i % 3) - 1, row = static_cast<float>(i / 3);
        ShopItem(grid, kAllBonuses[i], {col * 184, 192 - row * 198});
        data.ShopInfors.push_back({prices.Of(kAllBonuses[i])});
    }

    auto& play = ui::Button(panel, "Play", "ui/button_green", "START", {0, -440}, {}, 52);
    ui::Focus(play).first = true;
    play.AddListener([&shop, &play] { shop.ClickStart(play); });
    auto& exit = ui::Button(panel, "Exit", "ui/icon_close", "", {286, frame.y / 2 - 16}, {84, 84});
    ui::Focus(exit).back = true;
    exit.AddListener([&shop, &exit] { shop.ClickExit(exit); });

    shop.trnSelect = &BuildPopup(panel).node();
    return shop;
}

// ---- shop screen
// ---------------------------------------------------------------------------------------------------

struct UpgradeRowParts {
    UiButton* button;
    UiText* value;
    UiText* price;
    Node* indicators;
};

UpgradeRowParts UpgradeRow(Node& panel, const char* name, const char* title, const char* blurb,
                           const char* icon, const char* buttonName, float y) {
    Node& row = ui::Rect(panel, name, {0, y}, {560, 300});
    ui::Image(row, "Plate", "ui/item_glow", {-188, 40}, {210, 210});
    ui::Image(row, "Icon", icon, {-188, 40}, {124, 124});
    UiText& value = ui::Text(row, "Value", "", {-188, -72}, {170, 56}, 44, ui::kGold);
    value.outlineWidth = 4;
    value.fitWidth = true;
    ui::Text(row, "Name", title, {84, 96}, {330, 56}, 42, ui::kWhite, TextAlign::Left).outlineWidth = 4;
    ui::Text(row, "Blurb", blurb, {84, 50}, {330, 36}, 24, ui::kMuted, TextAlign::Left);
    Node& levels = ui::Rect(row, "Levels", {84, 0}, {330, 26});
    for (int k = 0; k < 10; ++k)
        ui::Image(levels, "Level" + std::to_string(k), "ui/indicator_empty",
                  {-148.5f + 33.0f * static_cast<float>(k), 0}, {30, 20});
    UiButton& button = ui::Button(row, buttonName, "ui/button_small_green", "", {84, -78}, {250, 92});
    button.disabledSprite = ui::Sprite("ui/button_disabled");
    UiText& price = PriceLabel(button.node(), {250, 92}, 40);
    return {&button, &value, &price, &levels};
}

void BuildShopScreen(GameSceneContext& ctx) {
    Node& screen = *ctx.shopScreen;
    ShopManager& sh = *ctx.shop;
    ui::Image(screen, "Background", "ui/loading_bg", {0, 0}, {720, 1280}).raycastTarget = true;
    UiButton& back = TopBar(screen, "SHOP");
    back.AddListener([&sh, &back] { sh.ClickBack(back); });
    sh.txtCoin = &CoinCounter(screen);

    Node& panel = ui::Rect(screen, "Upgrades", {0, -40}, {620, 800});
    UpgradeManager& up = panel.AddComponent<UpgradeManager>();
    ui::Image(panel, "Frame", "ui/panel", {0, 0}, {620, 800}).raycastTarget = true;
    ui::Image(panel, "Header", "ui/panel_header", {0, 404}, {480, 100});
    ui::Text(panel, "Title", "UPGRADES", {0, 411}, {400, 64}, 44).outlineWidth = 4;
    ui::Image(panel, "Divider", "ui/bar_frame", {0, 0}, {520, 14});

    UpgradeRowParts power = UpgradeRow(panel, "Power", "POWER", "Every shot hits harder", "ui/bonus_Upgrade",
                                       "UpgradePower", 190);
    UpgradeRowParts max = UpgradeRow(panel, "MaxPower", "MAX POWER", "Stronger at full power",
                                     "ui/bonus_BulletAll", "UpgradeMax", -190);
    up.btnUpgradePower = power.button;
    up.txtValuePower = power.value;
    up.txtPricePower = power.price;
    up.trnPerPower = power.indicators;
    up.btnUpgradeMax = max.button;
    up.txtValueMax = max.value;
    up.txtPriceMax = max.price;
    up.trnPerMax = max.indicators;
    up.spritePer = {ui::Sprite("ui/indicator_empty"), ui::Sprite("ui/indicator_full")};
}

}  // namespace

void BuildMenus(GameSceneContext& ctx) {
    BuildHome(ctx);
    BuildSelectLevel(ctx);
    BuildShopScreen(ctx);
}

}  // namespace game
