// Home, settings, level select and shop screens.
#include <string>

#include "engine/assets/AssetStore.h"
#include "game/core/GameManager.h"
#include "game/gameplay/HomeManager.h"
#include "game/meta/SelectLevelManager.h"
#include "game/meta/ShopManager.h"
#include "game/scene/GameScene.h"
#include "game/scene/UiKit.h"

namespace game {

using engine::UiButton;
using engine::Vec2;

namespace {

void BuildHome(GameSceneContext& ctx) {
    engine::Node& home = *ctx.homeScreen;
    HomeManager& hm = *ctx.home;
    ui::Image(home, "Background", "ui/loading_bg", {0, 0}, {720, 1280});
    hm.trnLogo = &ui::Image(home, "Logo", "ui/logo", {0, 360}).node();
    ui::Image(home, "CoinBar", "ui/coin_bar", {200, 580});
    ui::Image(home, "CoinIcon", "ui/coin", {110, 580}, {56, 56});
    hm.txtCoin = &ui::Text(home, "Coin", "0", {220, 578}, {160, 60}, 40, ui::kGold);

    auto& start = ui::Button(home, "Start", "ui/button_green", "PLAY", {0, 60});
    start.AddListener([&hm, &start] { hm.OnClickStart(start); });
    auto& endless = ui::Button(home, "Endless", "ui/button_blue", "ENDLESS", {0, -70});
    endless.AddListener([&hm, &endless] { hm.OnClickEndless(endless); });
    auto& shop = ui::Button(home, "Shop", "ui/button_orange", "UPGRADES", {0, -200});
    shop.AddListener([&hm, &shop] { hm.OnClickShop(shop); });
    auto& setting = ui::Button(home, "Setting", "ui/icon_settings", "", {-220, -420});
    setting.AddListener([&hm, &setting] { hm.OnClickSetting(setting); });
    auto& rate = ui::Button(home, "Rate", "ui/icon_rate", "", {0, -420});
    rate.AddListener([&hm] { hm.OnClickRate(); });
    auto& more = ui::Button(home, "MoreGame", "ui/icon_more", "", {220, -420});
    more.AddListener([&hm] { hm.OnClickMoreGame(); });

    // The settings panel over the home screen.
    engine::Node& panel = ui::Panel(home, "PanelSetting", true);
    panel.SetActive(false);
    auto& ps = panel.AddComponent<PanelSetting>();
    hm.panelSetting = &ps;
    ui::Image(panel, "Frame", "ui/panel_small", {0, 0});
    ui::Image(panel, "Header", "ui/panel_header", {0, 190});
    ui::Text(panel, "Title", "SETTINGS", {0, 196}, {400, 70}, 44);
    ui::Text(panel, "SoundLabel", "SOUND", {-110, 60}, {220, 60}, 40);
    auto& sound = ui::Button(panel, "Sound", "ui/switch_on", "", {130, 60});
    ps.checkSound = sound.node().GetComponent<engine::UiImage>();
    sound.AddListener([&ps, &sound] { ps.ClickSound(sound); });
    ui::Text(panel, "MusicLabel", "MUSIC", {-110, -60}, {220, 60}, 40);
    auto& music = ui::Button(panel, "Music", "ui/switch_on", "", {130, -60});
    ps.checkMusic = music.node().GetComponent<engine::UiImage>();
    music.AddListener([&ps, &music] { ps.ClickMusic(music); });
    auto& exit = ui::Button(panel, "Exit", "ui/icon_close", "", {250, 190});
    exit.AddListener([&ps, &exit] { ps.ClickExit(exit); });
}

void BuildSelectLevel(GameSceneContext& ctx) {
    engine::Node& screen = *ctx.selectScreen;
    SelectLevelManager& sl = *ctx.selectLevel;
    ui::Image(screen, "Background", "ui/map_bg", {0, 0}, {720, 1280});
    engine::Node& content = ui::Rect(screen, "Content", {0, 0}, {720, 1280});
    sl.trnContent = &content;
    int count = 0;
    while (engine::Assets::Exists("Maps/Map" + std::to_string(count + 1))) ++count;
    for (int i = 0; i < count; ++i) {
        float x = (i % 2 == 0) ? -140.0f : 140.0f;
        float y = -480.0f + static_cast<float>(i) * 105.0f;
        auto& b = ui::Button(content, "Level" + std::to_string(i + 1), "ui/level_open", std::to_string(i + 1),
                             {x, y}, {110, 110}, 46);
        b.AddListener([&sl, &b] { sl.OnClickButton(b); });
        sl.btnLevels.push_back(&b);
    }
    ui::Image(screen, "CoinBar", "ui/coin_bar", {200, 580});
    sl.txtCoin = &ui::Text(screen, "Coin", "0", {220, 578}, {160, 60}, 40, ui::kGold);
    auto& back = ui::Button(screen, "Back", "ui/icon_back", "", {-280, 560});
    back.AddListener([&sl, &back] { sl.ClickBack(back); });
}

void BuildShopScreen(GameSceneContext& ctx) {
    engine::Node& screen = *ctx.shopScreen;
    ShopManager& sh = *ctx.shop;
    ui::Image(screen, "Background", "ui/loading_bg", {0, 0}, {720, 1280});
    ui::Image(screen, "CoinBar", "ui/coin_bar", {200, 580});
    sh.txtCoin = &ui::Text(screen, "Coin", "0", {220, 578}, {160, 60}, 40, ui::kGold);
    auto& back = ui::Button(screen, "Back", "ui/icon_back", "", {-280, 560});
    back.AddListener([&sh, &back] { sh.ClickBack(back); });
}

}  // namespace

void BuildMenus(GameSceneContext& ctx) {
    BuildHome(ctx);
    BuildSelectLevel(ctx);
    BuildShopScreen(ctx);
}

}  // namespace game
