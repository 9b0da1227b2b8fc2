// The gameplay screen: the playfield with its wave banner and markers, the HUD, the four in-game panels and
// the loading screen, laid out on the 720x1280 canvas.
#include <string>

#include "game/core/GameManager.h"
#include "game/gameplay/GamePlay.h"
#include "game/gameplay/GamePlayManager.h"
#include "game/gameplay/LoadingManager.h"
#include "game/gameplay/PanelComplete.h"
#include "game/gameplay/PanelGameOver.h"
#include "game/gameplay/PanelMoreLive.h"
#include "game/gameplay/PanelPause.h"
#include "game/scene/GameScene.h"
#include "game/scene/UiKit.h"

namespace game {

using engine::Node;
using engine::TextAlign;
using engine::UiButton;
using engine::UiText;
using engine::Vec2;

namespace {

// The playfield sits on the canvas just below the gameplay screen, so the HUD and panels draw over its
// markers. It is active while the scene is built: the playfield takes its slot and puts the session into
// LOADING at once.
void BuildPlayfield(GameSceneContext& ctx) {
    Node& field = ui::Panel(*ctx.canvas, "Playfield");
    field.SetSiblingIndex(ctx.gameplayScreen->SiblingIndex());
    GamePlay& gp = field.AddComponent<GamePlay>();
    gp.gamePlayManager = ctx.gamePlayManager;
    gp.trnsSafe = &ui::Rect(field, "Safe", {0, 0}, {720, 1280});
    gp.trnsUnSafe = &ui::Rect(field, "UnSafe", {0, 0}, {720, 1280});
    gp.imgSafe = &ui::Image(*ctx.templates, "MarkerSafe", "ui/marker_safe", {0, 0}, {110, 110});
    gp.imgUnSafe = &ui::Image(*ctx.templates, "MarkerUnSafe", "ui/marker_unsafe", {0, 0}, {110, 110});
    UiText& info = ui::Text(field, "WaveInfo", "", {0, 170}, {660, 120}, 76, ui::kGold);
    info.outlineWidth = 5;
    info.enabled = false;
    gp.txtInfo = &info;
    gp.trnThienThach = &ctx.world->CreateChild("Meteors");
    gp.goEffects = &ctx.world->CreateChild("Effects");
    ctx.gamePlay = &gp;
    ctx.gamePlayManager->gamePlay = &gp;
}

// One HUD counter: an icon and the bare number beside it.
UiText& Counter(Node& hud, const char* name, const char* icon, Vec2 pos) {
    ui::Image(hud, std::string(name) + "Icon", icon, pos, {46, 46});
    UiText& t = ui::Text(hud, name, "0", {pos.x + 62, pos.y - 1}, {76, 46}, 32, ui::kWhite, TextAlign::Left);
    t.fitWidth = true;
    return t;
}

// The counters sit in one row of the top bar, two on each side of the score; the level number hangs in the
// bar's notch. The pause button waits just below the bar, out of the way of the counters.
void BuildHud(GameSceneContext& ctx) {
    GamePlayManager& gpm = *ctx.gamePlayManager;
    Node& hud = ui::Rect(*ctx.gameplayScreen, "Hud", {0, 0}, {720, 1280});
    constexpr float kFrameHeight = 120;
    ui::Image(hud, "Frame", "ui/hud_frame", {0, GamePlayManager::kHudBottom + kFrameHeight / 2},
              {720, kFrameHeight});
    constexpr float row = 598;
    gpm.txtHealth = &Counter(hud, "Health", "ui/icon_health", {-330, row});
    gpm.txtRocket = &Counter(hud, "Rocket", "ui/icon_bomb", {-222, row});
    gpm.txtBullet = &Counter(hud, "Bullet", "ui/icon_weapon", {150, row});
    gpm.txtMana = &Counter(hud, "Mana", "ui/icon_mana", {252, row});
    gpm.txtScore = &ui::Text(hud, "Score", "Score: 0", {0, 604}, {250, 50}, 32, ui::kGold);
    gpm.txtScore->fitWidth = true;
    gpm.txtMap = &ui::Text(hud, "Map", "Map: 1", {0, 558}, {160, 34}, 24, ui::kSky);
    UiButton& pause = ui::Button(*ctx.gameplayScreen, "Pause", "ui/icon_pause", "", {300, 470}, {88, 88});
    pause.AddListener([&gpm, &pause] { gpm.ClickPause(pause); });
    ui::FingerOnly(pause);
}

// The ribbon title goes on top of whatever the card shows under it.
void RibbonOnTop(Node& panel) {
    for (const char* name : {"Header", "Title"})
        if (Node* n = panel.Find(name)) n->SetAsLastSibling();
}

// A dimmed full-screen panel with a framed card and a ribbon title.
Node& Card(Node& screen, const char* name, const char* title, float frameY) {
    Node& panel = ui::Panel(screen, name, true);
    panel.SetActive(false);
    auto& frame = ui::Image(panel, "Frame", "ui/panel", {0, frameY}, {620, 760});
    frame.raycastTarget = true;
    ui::Image(panel, "Header", "ui/panel_header", {0, frameY + 395}, {500, 104});
    ui::Text(panel, "Title", title, {0, frameY + 402}, {400, 70}, 44);
    return panel;
}

// "SCORE 120" / "BEST 300" rows of the result cards.
UiText& ResultRow(Node& panel, const char* name, const char* caption, float y, engine::Color valueColor) {
    ui::Text(panel, std::string(name) + "Caption", caption, {-120, y}, {220, 50}, 32, ui::kMuted,
             TextAlign::Left);
    UiText& value = ui::Text(panel, name, "0", {120, y}, {220, 56}, 42, valueColor, TextAlign::Right);
    value.fitWidth = true;
    return value;
}

void BuildPanelPause(GameSceneContext& ctx) {
    Node& panel = Card(*ctx.gameplayScreen, "PanelPause", "PAUSED", 0);
    PanelPause& pp = panel.AddComponent<PanelPause>();
    ctx.gamePlayManager->panelPause = &pp;
    ui::Text(panel, "SoundCaption", "SOUND", {-110, 215}, {220, 60}, 38, ui::kWhite, TextAlign::Left);
    pp.checkSound = &ui::Image(panel, "SoundSwitch", "ui/switch_on", {140, 215}, {150, 80});
    ui::Text(panel, "MusicCaption", "MUSIC", {-110, 105}, {220, 60}, 38, ui::kWhite, TextAlign::Left);
    pp.checkMusic = &ui::Image(panel, "MusicSwitch", "ui/switch_on", {140, 105}, {150, 80});
    UiButton& resume = ui::Button(panel, "Resume", "ui/button_green", "RESUME", {0, -40});
    ui::Focus(resume).first = true;
    ui::Focus(resume).back = true;
    resume.AddListener([&pp, &resume] { pp.ClickResume(resume); });
    UiButton& again = ui::Button(panel, "Again", "ui/button_orange", "RETRY", {0, -170});
    again.AddListener([&pp, &again] { pp.ClickAgain(again); });
    UiButton& menu = ui::Button(panel, "Menu", "ui/button_blue", "MENU", {0, -300});
    menu.AddListener([&pp, &menu] { pp.ClickMenu(menu); });
}

void BuildPanelComplete(GameSceneContext& ctx) {
    Node& panel = Card(*ctx.gameplayScreen, "PanelComplete", "LEVEL CLEAR!", -20);
    PanelComplete& pc = panel.AddComponent<PanelComplete>();
    ctx.gamePlayManager->panelComplete = &pc;
    ui::Image(panel, "Glow", "ui/glow", {0, 222}, {290, 290});
    ui::Image(panel, "StarLeft", "ui/star_full", {-190, 196}, {96, 96}).node().SetLocalRotation(14);
    ui::Image(panel, "StarRight", "ui/star_full", {190, 196}, {96, 96}).node().SetLocalRotation(-14);
    ui::Image(panel, "Trophy", "ui/trophy", {0, 232}, {190, 190});
    pc.txtScore = &ResultRow(panel, "Score", "SCORE", 90, ui::kWhite);
    pc.txtHighScore = &ResultRow(panel, "High", "BEST", 30, ui::kGold);
    ui::Image(panel, "CoinBar", "ui/coin_bar", {0, -50}, {260, 76});
    ui::Image(panel, "CoinIcon", "ui/coin", {-96, -50}, {60, 60});
    pc.txtCoin = &ui::Text(panel, "Coin", "0", {20, -50}, {170, 60}, 42, ui::kGold);
    pc.txtCoin->fitWidth = true;
    UiButton& x2 = ui::Button(panel, "X2", "ui/button_green", "x2 COINS", {0, -165}, {340, 104}, 40);
    if (Node* label = x2.node().Find("Label")) label->SetLocalPosition({36, 4, 0});
    ui::Image(x2.node(), "Video", "ui/icon_video", {-118, 2}, {72, 72});
    x2.AddListener([&pc] { pc.ButtonX2Click(); });
    pc.btnX2 = &x2;
    UiButton& home = ui::Button(panel, "Home", "ui/icon_home", "", {-170, -300}, {112, 112});
    home.AddListener([&pc, &home] { pc.ClickHome(home); });
    UiButton& restart = ui::Button(panel, "Restart", "ui/icon_restart", "", {0, -300}, {112, 112});
    restart.AddListener([&pc, &restart] { pc.ClickRestart(restart); });
    UiButton& next = ui::Button(panel, "Next", "ui/icon_next", "", {170, -300}, {128, 128});
    ui::Focus(next).first = true;
    next.AddListener([&pc, &next] { pc.ClickNext(next); });
    RibbonOnTop(panel);
}

void BuildPanelGameOver(GameSceneContext& ctx, PanelGameOver*& out) {
    Node& panel = Card(*ctx.gameplayScreen, "PanelGameOver", "GAME OVER", -20);
    PanelGameOver& po = panel.AddComponent<PanelGameOver>();
    ctx.gamePlayManager->panelGameOver = &po;
    // The ship tumbling out of its explosion, with the chick that got it grinning beside it.
    ui::Image(panel, "Glow", "ui/glow", {0, 222}, {270, 270}).color = {1.0f, 0.45f, 0.35f, 0.85f};
    ui::Image(panel, "Blast", "game/explosion", {-20, 226}, {220, 220});
    ui::Image(panel, "Ship", "game/ship", {-10, 222}, {108, 120}).node().SetLocalRotation(-32);
    ui::Image(panel, "Chick", "game/enemy1_a", {170, 190}, {96, 96});
    po.txtScore = &ResultRow(panel, "Score", "SCORE", 90, ui::kWhite);
    po.txtHighScore = &ResultRow(panel, "High", "BEST", 30, ui::kGold);
    // The coins of an endless run; the icon sits on the label's node so both hide together.
    UiText& coin = ui::Text(panel, "Coin", "0", {20, -50}, {170, 60}, 42, ui::kGold);
    coin.fitWidth = true;
    ui::Image(coin.node(), "CoinIcon", "ui/coin", {-116, 0}, {60, 60});
    po.txtCoin = &coin;
    UiButton& cont = ui::Button(panel, "Continues", "ui/button_green", "CONTINUE", {0, -165}, {360, 110});
    ui::Focus(cont).first = true;
    cont.AddListener([&po, &cont] { po.ClickContinues(cont); });
    po.btnMoreLive = &cont;
    UiButton& restart = ui::Button(panel, "Restart", "ui/icon_restart", "", {-90, -300}, {112, 112});
    restart.AddListener([&po, &restart] { po.ClickRestart(restart); });
    UiButton& home = ui::Button(panel, "Home", "ui/icon_home", "", {90, -300}, {112, 112});
    home.AddListener([&po, &home] { po.ClickHome(home); });
    RibbonOnTop(panel);
    out = &po;
}

void BuildPanelMoreLive(GameSceneContext& ctx, PanelGameOver& gameOver) {
    Node& panel = ui::Rect(*ctx.gameplayScreen, "PanelMoreLive", {0, 0}, {720, 1280});
    panel.SetActive(false);
    PanelMoreLive& ml = panel.AddComponent<PanelMoreLive>();
    auto& bg = ui::SolidImage(panel, "Bg", {0, 0, 0, 0.55f}, {0, 0}, {720, 1280});
    bg.raycastTarget = true;
    ml.goBg = &bg.node();
    // Back closes the offer as a tap beside the card does.
    auto& outside = bg.node().AddComponent<engine::UiFocusable>();
    outside.walk = false;
    outside.back = true;
    // The card catches its own clicks, so only a click beside it closes the offer.
    ui::Image(panel, "Frame", "ui/panel_small", {0, 0}, {560, 420}).raycastTarget = true;
    ui::Image(panel, "Header", "ui/panel_header", {0, 205}, {460, 96});
    ui::Text(panel, "Title", "CONTINUE?", {0, 212}, {380, 66}, 42);
    ui::Text(panel, "Offer", "Revive your ship and keep your score", {0, 90}, {480, 90}, 30, ui::kMuted);
    UiButton& buy = ui::Button(panel, "BuyCoin", "ui/button_small_green", "500", {-128, -50}, {232, 90}, 38);
    if (Node* label = buy.node().Find("Label")) label->SetLocalPosition({26, 4, 0});
    ui::Image(buy.node(), "Coin", "ui/coin", {-66, 2}, {50, 50});
    buy.disabledSprite = ui::Sprite("ui/button_disabled");
    buy.AddListener([&ml, &buy] { ml.ClickBuyCoin(buy); });
    ml.btnBuyCoin = &buy;
    UiButton& video =
        ui::Button(panel, "ShowVideo", "ui/button_small_blue", "FREE", {128, -50}, {232, 90}, 38);
    if (Node* label = video.node().Find("Label")) label->SetLocalPosition({26, 4, 0});
    ui::Image(video.node(), "Video", "ui/icon_video", {-66, 2}, {58, 58});
    video.disabledSprite = ui::Sprite("ui/button_disabled");
    video.interactable = false;
    video.AddListener([&ml, &video] { ml.ClickShowVideo(video); });
    ml.btnShowVideo = &video;
    ui::Text(panel, "Hint", "Tap outside to close", {0, -150}, {480, 44}, 26, ui::kMuted);
    ml.panelGameOver = &gameOver;
    gameOver.moreLive = &ml;
}

// Last child of the screen, so it covers the HUD and takes every touch while it shows.
void BuildLoading(GameSceneContext& ctx) {
    Node& loading = ui::Panel(*ctx.gameplayScreen, "Loading");
    loading.SetActive(false);
    LoadingManager& lm = loading.AddComponent<LoadingManager>();
    ui::Image(loading, "Background", "ui/loading_bg", {0, 0}, {720, 1280}).raycastTarget = true;
    ui::Image(loading, "Logo", "ui/logo", {0, 420}, {600, 260});
    // The tip takes the room between the bar and the ad banner along the bottom edge: four lines of the
    // longest tip, and a longer one shrinks into it.
    constexpr float kTipsTop = -423, kTipsBottom = -640 + ui::kBannerHeight + 8;
    constexpr float kBarY = kTipsTop + 35;
    ui::Text(loading, "Caption", "LOADING...", {0, kBarY + 58}, {400, 50}, 34, ui::kWhite);
    ui::Image(loading, "BarFrame", "ui/bar_frame", {0, kBarY}, {560, 50});
    Node& bar = loading.CreateChild("Progress");
    bar.SetLocalPosition({-lm.maxDx / 2, kBarY, 0});
    lm.imgProgress = &bar.AddComponent<engine::UiRect>(Vec2{0, 34}, Vec2{0, 0.5f});
    bar.AddComponent<engine::UiImage>(ui::Sprite("ui/bar_fill")).raycastTarget = false;
    UiText& tips = ui::Text(loading, "Tips", "", {0, (kTipsTop + kTipsBottom) / 2},
                            {640, kTipsTop - kTipsBottom}, 28, ui::kGold);
    tips.valign = engine::TextVAlign::Top;
    tips.fitHeight = true;
    lm.txtTips = &tips;
    ctx.loading = &lm;
    ctx.gamePlay->loadingManager = &lm;
    ctx.gameManager->loadManager = &lm;
}

}  // namespace

void BuildGameplay(GameSceneContext& ctx) {
    BuildPlayfield(ctx);
    BuildHud(ctx);
    BuildPanelPause(ctx);
    BuildPanelComplete(ctx);
    PanelGameOver* gameOver = nullptr;
    BuildPanelGameOver(ctx, gameOver);
    BuildPanelMoreLive(ctx, *gameOver);
    BuildLoading(ctx);
}

}  // namespace game
