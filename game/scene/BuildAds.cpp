// The advertising manager with the two test ad networks of this build, the overlay they show their ads on
// (drawn above everything), and the analytics log beside the preferences; in development runs also the ad
// diagnostics panel in the settings, the on-screen log overlay and the reloading of edited level files.
#include <memory>

#include "engine/core/Random.h"
#include "engine/prefs/PrefStore.h"
#include "engine/ui/Ui.h"
#include "game/ads/AdOverlay.h"
#include "game/ads/AdsConfig.h"
#include "game/ads/AnalyticsLog.h"
#include "game/ads/ManagerAds.h"
#include "game/ads/TestAdNetwork.h"
#include "game/ads/TestAds.h"
#include "game/core/HDebug.h"
#include "game/gameplay/HomeManager.h"
#include "game/levels/LevelReloader.h"
#include "game/scene/GameScene.h"
#include "game/scene/TemplateReloader.h"
#include "game/scene/UiKit.h"

namespace game {

using engine::Color;
using engine::Node;
using engine::TextAlign;
using engine::Vec2;

namespace {

// Test ads look like an ad network's test creatives, not like the game: flat greys and a yellow badge.
constexpr Color kAdPaper{0.95f, 0.95f, 0.93f, 1};
constexpr Color kAdInk{0.12f, 0.12f, 0.14f, 1};
constexpr Color kAdBadge{1.0f, 0.8f, 0.1f, 1};
constexpr Color kAdCreative{0.25f, 0.45f, 0.85f, 1};
// Seeds the networks' own generator off the game's seed.
constexpr uint64_t kAdStream = 0xad5ull << 48;

engine::UiText& AdText(Node& parent, const char* name, std::string text, Vec2 pos, Vec2 size, float font,
                       Color color = kAdInk) {
    engine::UiText& t = ui::Text(parent, name, std::move(text), pos, size, font, color);
    t.outlineWidth = 0;
    return t;
}

void BuildBanner(Node& canvas, AdOverlay& overlay) {
    Node& strip = ui::Rect(canvas, "AdBanner", {0, -640 + ui::kBannerHeight / 2}, {720, ui::kBannerHeight});
    strip.AddComponent<engine::UiImage>(engine::Sprite::White()).color = kAdPaper;  // takes the taps on it
    ui::SolidImage(strip, "Edge", kAdInk, {0, ui::kBannerHeight / 2 - 2}, {720, 4});
    ui::SolidImage(strip, "Badge", kAdBadge, {-318, 0}, {60, 40});
    AdText(strip, "BadgeText", "Ad", {-318, 0}, {60, 40}, 24);
    overlay.bannerText = &AdText(strip, "Text", "TEST AD", {40, 0}, {600, 60}, 22);
    overlay.bannerText->fitWidth = true;
    overlay.banner = &strip;
    strip.SetActive(false);
}

void BuildCard(Node& canvas, AdOverlay& overlay) {
    Node& card = ui::Panel(canvas, "AdCard");
    auto& shade = card.AddComponent<engine::UiImage>(engine::Sprite::White());
    shade.color = {0.05f, 0.05f, 0.07f, 0.94f};  // the game beneath shows through a little
    ui::SolidImage(card, "Paper", kAdPaper, {0, -10}, {620, 980});
    ui::SolidImage(card, "Badge", kAdBadge, {-170, 420}, {220, 70});
    AdText(card, "BadgeText", "TEST AD", {-170, 420}, {220, 70}, 38);
    overlay.cardFormat = &AdText(card, "Format", "Interstitial", {0, 320}, {560, 70}, 50);
    overlay.cardDetail = &AdText(card, "Detail", "", {0, 230}, {560, 100}, 28, {0.3f, 0.3f, 0.35f, 1});
    // A stand-in creative: what a test ad shows in place of an advertiser's picture.
    ui::SolidImage(card, "Creative", kAdCreative, {0, -20}, {520, 360});
    AdText(card, "CreativeText", "This is a test ad.\nNo advertiser is paid\nand nothing is tracked.",
           {0, -20}, {480, 300}, 36, {1, 1, 1, 1});
    Node& bar = ui::Rect(card, "Progress", {0, -290}, {520, 28});
    bar.AddComponent<engine::UiImage>(engine::Sprite::White()).color = {0.8f, 0.8f, 0.82f, 1};
    engine::UiImage& fill = ui::SolidImage(bar, "Fill", kAdBadge, {0, 0}, {520, 28});
    overlay.progress = &bar;
    overlay.progressFill = &fill;
    overlay.cardCountdown = &AdText(card, "Countdown", "", {0, -370}, {560, 60}, 30);
    engine::UiButton& close = ui::Button(card, "AdClose", "ui/icon_close", "", {250, 420}, {84, 84});
    ui::Focus(close).back = true;
    // No press animation: the tweens that would run it stand still under the card.
    close.AddListener([&overlay] { overlay.ClickClose(); });
    overlay.btnClose = &close;
    overlay.card = &card;
    card.SetActive(false);
}

AdOverlay& BuildOverlay(Node& managerNode) {
    Node& canvas = managerNode.CreateChild("AdCanvas");
    canvas.AddComponent<engine::Canvas>().sortingOrder = 500;  // above every screen and panel
    canvas.AddComponent<engine::UiRect>(Vec2{720, 1280});
    canvas.SetLocalScale(engine::Canvas::kWorldPerUnit);
    AdOverlay& overlay = canvas.AddComponent<AdOverlay>();
    BuildBanner(canvas, overlay);
    BuildCard(canvas, overlay);
    return overlay;
}

}  // namespace

void BuildAds(GameSceneContext& ctx) {
    Node& root = ctx.scene.CreateRoot("ManagerAds");
    ManagerAds& ads = root.AddComponent<ManagerAds>();
    AdOverlay& overlay = BuildOverlay(root);
    const AdsConfig& config = AdsConfig::Load();
    ads.ID_BANNER = config.primary.banner.unitId;
    ads.ID_FULL = config.primary.interstitial.unitId;
    ads.ID_REWARD = config.primary.rewardedVideo.unitId;
    ads.ID_CLIPNET = config.secondary.gameId;
    auto shared = std::make_shared<TestAdContext>(config, overlay, engine::Random::CurrentSeed() ^ kAdStream);
    ads.primary = std::make_shared<TestPrimaryNetwork>(shared);
    ads.secondary = std::make_shared<TestSecondaryNetwork>(shared);
    ads.analytics = std::make_shared<AnalyticsLog>(AnalyticsLog::BesidePrefs(engine::Prefs::Store().path()));
    ads.overlay = &overlay;
}

// ---- development runs
// --------------------------------------------------------------------------------------------

namespace {

void BuildTestAds(GameSceneContext& ctx) {
    if (!ctx.home || !ctx.home->panelSetting) return;
    Node& settings = ctx.home->panelSetting->node();
    auto& open =
        ui::Button(settings, "TestAds", "ui/button_small_blue", "TEST ADS", {0, -168}, {260, 70}, 30);
    Node& panel = ui::Panel(settings, "PanelTestAds", true);
    panel.SetActive(false);
    ui::Image(panel, "Frame", "ui/panel_small", {0, -10}, {580, 440}).raycastTarget = true;
    ui::Image(panel, "Header", "ui/panel_header", {0, 206}, {460, 96});
    ui::Text(panel, "Title", "TEST ADS", {0, 213}, {380, 64}, 44).outlineWidth = 4;
    auto& t = panel.AddComponent<TestAds>();
    t.showRewardBtn =
        &ui::Button(panel, "ShowReward", "ui/button_small_blue", "VIDEO", {-128, 60}, {232, 90}, 34);
    t.showFullBtn = &ui::Button(panel, "ShowFull", "ui/button_small_green", "FULL", {128, 60}, {232, 90}, 34);
    t.desTxt = &ui::Text(panel, "Status", "", {0, -70}, {500, 60}, 34, ui::kGold);
    auto& back = ui::Button(panel, "Back", "ui/icon_close", "", {262, 182}, {86, 86});
    ui::Focus(back).back = true;
    back.AddListener([&panel] { panel.SetActive(false); });
    open.AddListener([&panel] { panel.SetActive(true); });
}

void BuildLogOverlay(GameSceneContext& ctx) {
    Node& root = ctx.scene.CreateRoot("Debug");
    root.AddComponent<engine::Canvas>().sortingOrder = 1000;  // over the ads too
    root.AddComponent<engine::UiRect>(Vec2{720, 1280});
    root.SetLocalScale(engine::Canvas::kWorldPerUnit);
    Node& overlay = root.CreateChild("HDebug");
    root.AddComponent<HDebugToggle>().overlay = &overlay.AddComponent<HDebug>();
}

}  // namespace

void BuildDevTools(GameSceneContext& ctx) {
    BuildTestAds(ctx);
    BuildLogOverlay(ctx);
    ctx.scene.CreateRoot("LevelReloader").AddComponent<LevelReloader>();
    ctx.scene.CreateRoot("TemplateReloader").AddComponent<TemplateReloader>();
}

}  // namespace game
