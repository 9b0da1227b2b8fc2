#include "game/bot/Bot.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Camera.h"
#include "engine/ui/Ui.h"
#include "game/ads/AdOverlay.h"
#include "game/ads/ManagerAds.h"
#include "game/bosses/BossCore.h"
#include "game/core/GameManager.h"
#include "game/core/Layers.h"
#include "game/gameplay/GamePlayManager.h"
#include "game/gameplay/PanelComplete.h"
#include "game/gameplay/PanelGameOver.h"
#include "game/gameplay/PanelMoreLive.h"
#include "game/gameplay/PanelPause.h"
#include "game/levels/LoadMap.h"
#include "game/player/Item.h"
#include "game/player/PlayerController.h"

namespace game {
namespace {

using engine::Vec2;

Bot::Stats gStats;

// The moments looked at: close together at first (a falling egg crosses the ship in a few frames), then
// wider apart.
constexpr float kFineStep = 0.025f, kFineUntil = 0.3f, kCoarseStep = 0.1f;
constexpr float kMargin = 0.16f;     // how close is too close, beyond the two shapes
constexpr float kRestY = -4.6f;      // where the ship likes to sit: low, with room to dodge upwards
constexpr float kMenuPause = 0.45f;  // real seconds between two presses in the menus
constexpr float kPanelPause = 1.2f;  // a result panel is read before it is left

// Half the width and height a collider covers, in world units.
Vec2 HalfExtents(const engine::Collider2D& c) {
    const engine::Vec3 s = c.node().lossyScale();
    Vec2 h;
    switch (c.shape) {
        case engine::ShapeType::Circle:
            h = {c.radius, c.radius};
            break;
        case engine::ShapeType::Box:
            h = c.size * 0.5f;
            break;
        case engine::ShapeType::Polygon:
            for (const Vec2& p : c.points) h = {std::max(h.x, std::fabs(p.x)), std::max(h.y, std::fabs(p.y))};
            break;
    }
    return {h.x * std::fabs(s.x), h.y * std::fabs(s.y)};
}

bool Shown(const engine::Component* c) {
    return c && c->node().activeInHierarchy();
}

Vec2 ToScreen(Vec2 world) {
    engine::Camera* cam = engine::Camera::Main();
    return cam ? cam->WorldToScreen({world.x, world.y, 0}) : world;
}

float Length(Vec2 v) {
    return std::sqrt(v.x * v.x + v.y * v.y);
}

// Where the ship is `t` seconds after it starts towards `to`, moving at the finger's speed.
Vec2 ShipAt(Vec2 from, Vec2 to, float t) {
    Vec2 d = to - from;
    float len = Length(d);
    float reach = Bot::kFingerSpeed * t;
    if (len <= reach || len <= 0) return to;
    return from + d * (reach / len);
}

float LureWeight(TypeItem t) {
    switch (t) {
        case TypeItem::BonusBullet:
            return 3.0f;
        case TypeItem::Gold:
        case TypeItem::Silver:
            return 1.2f;
        default:
            return 0.8f;
    }
}

}  // namespace

const Bot::Stats& Bot::stats() {
    return gStats;
}

void Bot::ResetStats() {
    gStats = Stats{};
}

float Bot::Danger(const Field& f, Vec2 to) {
    float danger = 0;
    for (const Threat& th : f.threats) {
        const float rx = th.half.x + f.shipHalf.x + kMargin;
        const float ry = th.half.y + f.shipHalf.y + kMargin;
        for (float t = 0; t <= kHorizon + 1e-4f; t += t < kFineUntil ? kFineStep : kCoarseStep) {
            const Vec2 s = ShipAt(f.ship, to, t);
            const Vec2 p = th.pos + th.vel * t;
            if (std::fabs(p.x - s.x) < rx && std::fabs(p.y - s.y) < ry) {
                danger += kHorizon + kCoarseStep - t;  // sooner is worse
                break;
            }
        }
    }
    return danger;
}

Vec2 Bot::ChooseTarget(const Field& f) {
    Vec2 best = f.ship;
    float bestScore = 1e30f;
    auto consider = [&](Vec2 c) {
        float score = Danger(f, c) * 100.0f;
        if (f.hasAim) score += 0.7f * std::fabs(c.x - f.aimX);
        score += 0.25f * Length(c - f.ship) + 0.4f * std::fabs(c.y - kRestY);
        for (const Lure& l : f.lures) {
            const float d = Length(c - l.pos);
            if (d < 1.6f) score -= l.weight * (1.6f - d);
        }
        if (score < bestScore - 1e-4f) {
            bestScore = score;
            best = c;
        }
    };
    consider({std::clamp(f.ship.x, kMinX, kMaxX), std::clamp(f.ship.y, kMinY, kMaxY)});
    for (float y : {kRestY, -3.9f, -3.2f, -2.5f})
        for (float x = kMinX; x <= kMaxX + 1e-4f; x += 0.2f) consider({x, y});
    return best;
}

Bot::Field Bot::Look() {
    Field f;
    const PlayerController* ship = PlayerController::Instance;
    f.ship = ship ? ship->node().position().xy() : Vec2{};
    if (ship && ship->collider) {
        const engine::Vec3 s = ship->collider->node().lossyScale();
        f.shipHalf = {ship->collider->size.x * std::fabs(s.x) / 2,
                      ship->collider->size.y * std::fabs(s.y) / 2};
    }
    std::vector<engine::Collider2D*> found;
    const uint32_t mask = engine::LayerBit(layers::kEnemy) | engine::LayerBit(layers::kItem) |
                          engine::LayerBit(layers::kEnemyShot);
    engine::Physics2D::OverlapBox({0, 0}, {7.6f, 13.2f}, 0, found, mask);
    const float dt = engine::Time::DeltaTime();
    std::unordered_map<const engine::Collider2D*, Vec2> seen;
    float lowestEnemy = 1e9f;
    for (engine::Collider2D* c : found) {
        engine::Node& n = c->node();
        if (!n.activeInHierarchy() || !c->IsEnabled()) continue;
        const engine::Vec3 scale = n.lossyScale();
        const Vec2 pos = n.position().xy() + Vec2{c->offset.x * scale.x, c->offset.y * scale.y};
        const Vec2 half = HalfExtents(*c);
        Vec2 vel{};
        if (auto it = lastPos_.find(c); it != lastPos_.end() && dt > 0)
            vel = (pos - it->second) * (1.0f / dt);
        // A jump (a reused object placed elsewhere) is no speed.
        if (Length(vel) > 30.0f) vel = {};
        seen[c] = pos;
        const int layer = n.layer();
        if (layer == layers::kItem) {
            const Item* item = c->BodyNode().GetComponent<Item>();
            if (!item) item = n.GetComponent<Item>();
            if (!item) continue;
            if (Item::IsHarmful(item->typeItem)) {
                f.threats.push_back({pos, vel, half});
            } else if (pos.y < 2.0f) {
                f.lures.push_back({pos + vel * 0.3f, LureWeight(item->typeItem)});
            }
            continue;
        }
        f.threats.push_back({pos, vel, half});
        // Aim at the lowest opponent ahead of the ship: it is the one that dives or drops first.
        if (layer == layers::kEnemy && pos.y > f.ship.y + 1.5f && pos.y < lowestEnemy &&
            std::fabs(pos.x) < 3.6f) {
            lowestEnemy = pos.y;
            f.aimX = pos.x;
            f.hasAim = true;
        }
    }
    if (const BossCore* boss = BossCore::Live()) {
        f.aimX = boss->node().position().x;
        f.hasAim = true;
    }
    lastPos_ = std::move(seen);
    return f;
}

void Bot::Tap(Vec2 world) {
    const Vec2 screen = ToScreen(world);
    engine::Input::FeedTouchDown(0, screen);
    releasePending_ = true;
    releaseAt_ = screen;
}

bool Bot::Press(std::string_view button) {
    std::vector<engine::UiButton*> buttons;
    engine::UiRouter::ActiveButtons(buttons);
    for (engine::UiButton* b : buttons) {
        if (!b->interactable || b->node().name() != button) continue;
        const auto* rect = b->node().GetComponent<engine::UiRect>();
        Tap(rect ? rect->CenterWorld() : b->node().position().xy());
        waitUntil_ = engine::Time::RealTimeSinceStart() + kMenuPause;
        return true;
    }
    return false;
}

void Bot::Lift() {
    if (!fingerDown_) return;
    engine::Input::FeedTouchUp(0, ToScreen(finger_));
    fingerDown_ = false;
}

void Bot::Menus() {
    if (engine::Time::RealTimeSinceStart() < waitUntil_) return;
    switch (GameManager::scene) {
        case Scene::HOME:
            Press("Start");
            break;
        case Scene::SELECTLEVEL: {
            if (Press("Play")) return;  // the bonus shop's start
            // The highest open level that the map shows.
            std::vector<engine::UiButton*> buttons;
            engine::UiRouter::ActiveButtons(buttons);
            engine::UiButton* pick = nullptr;
            int pickNumber = 0;
            for (engine::UiButton* b : buttons) {
                const std::string& name = b->node().name();
                if (!b->interactable || !name.starts_with("Level")) continue;
                const int number = std::atoi(name.c_str() + 5);
                const auto* rect = b->node().GetComponent<engine::UiRect>();
                const Vec2 at = rect ? rect->CenterWorld() : b->node().position().xy();
                if (std::fabs(at.y) > 5.6f || std::fabs(at.x) > 3.4f) continue;
                if (number > pickNumber) {
                    pickNumber = number;
                    pick = b;
                }
            }
            if (pick) {
                Press(pick->node().name());
            } else {
                Press("Back");
            }
            break;
        }
        case Scene::SHOP:
            Press("Back");
            break;
        default:
            break;
    }
}

void Bot::Play() {
    PlayerController* ship = PlayerController::Instance;
    if (!ship || PlayerController::isDie || !ship->node().activeInHierarchy()) {
        Lift();
        lastPos_.clear();
        return;
    }
    Field f = Look();
    ++gStats.playFrames;
    if (bomb_ == BombStep::Lifted) {
        bomb_ = Press("Rocket") ? BombStep::Pressed : BombStep::None;
        if (bomb_ == BombStep::Pressed) ++gStats.bombs;
        waitUntil_ = 0;
        return;
    }
    if (bomb_ == BombStep::Pressed) bomb_ = BombStep::None;
    if (!fingerDown_) {
        finger_ = f.ship;
        pressOffset_ = {};
        engine::Input::FeedTouchDown(0, ToScreen(finger_));
        fingerDown_ = true;
        return;
    }
    const Vec2 target = ChooseTarget(f);
    // Cornered: whatever way it goes, something hits it within a moment.
    const GamePlayManager* gpm = GamePlayManager::Instance;
    if (gpm && gpm->rocket > 0 && Danger(f, target) > kHorizon * 0.75f) {
        Lift();
        bomb_ = BombStep::Lifted;
        return;
    }
    // The finger heads for the target itself (the ship keeps the offset it had when pressed, and shows a move
    // a frame later): steering by the ship's lagging position would overshoot and sway.
    Vec2 step = (target + pressOffset_) - finger_;
    const float reach = kFingerSpeed * engine::Time::UnscaledDeltaTime();
    if (const float len = Length(step); len > reach && len > 0) step = step * (reach / len);
    finger_ = finger_ + step;
    engine::Input::FeedTouchMove(0, ToScreen(finger_));
}

void Bot::OnFrame() {
    if (releasePending_) {
        engine::Input::FeedTouchUp(0, releaseAt_);
        releasePending_ = false;
        return;
    }
    // Progress: a new wave, or a boss losing health.
    const BossCore* boss = BossCore::Live();
    const float bossHealth = boss ? boss->Health : -1.0f;
    if (LoadMap::currentWave != lastWave_ || bossHealth != lastBossHealth_) {
        lastWave_ = LoadMap::currentWave;
        lastBossHealth_ = bossHealth;
        gStats.lastProgressFrame = engine::Time::FrameCount();
    }

    // An ad covers the game: a video is watched to its end, anything else is closed when it lets itself be.
    if (const ManagerAds* ads = ManagerAds::Ins;
        ads && ads->Showing() != "none" && ads->Showing() != "banner") {
        Lift();
        const bool watching = ads->overlay && ads->overlay->CardRewarded() && !ads->overlay->CardEnded();
        if (!watching && engine::Time::RealTimeSinceStart() >= waitUntil_) Press("AdClose");
        return;
    }
    if (GameManager::scene != Scene::GAMEPLAY) {
        Lift();
        sawGameOver_ = sawComplete_ = false;
        Menus();
        return;
    }
    const GamePlayManager* gpm = GamePlayManager::Instance;
    const double now = engine::Time::RealTimeSinceStart();
    if (gpm && Shown(gpm->panelComplete)) {
        Lift();
        if (!sawComplete_) {
            sawComplete_ = true;
            ++gStats.levelsWon;
            gStats.lastProgressFrame = engine::Time::FrameCount();
            waitUntil_ = now + kPanelPause;
        }
        if (now >= waitUntil_) Press("Next");
        return;
    }
    sawComplete_ = false;
    if (gpm && Shown(gpm->panelGameOver)) {
        Lift();
        if (!sawGameOver_) {
            sawGameOver_ = true;
            triedContinue_ = false;
            ++gStats.deaths;
            waitUntil_ = now + kPanelPause;
        }
        if (now < waitUntil_) return;
        const bool offer = Shown(gpm->panelGameOver->moreLive);
        if (allowContinue) {
            if (offer && (Press("ShowVideo") || Press("BuyCoin"))) {
                ++gStats.continues;
                return;
            }
            if (!offer && !triedContinue_ && Press("Continues")) {
                triedContinue_ = true;
                return;
            }
        }
        if (offer) {
            Tap({0, 5.9f});  // beside the offer's card: it closes
            waitUntil_ = now + kMenuPause;
            return;
        }
        if (Press("Restart")) ++gStats.restarts;
        return;
    }
    sawGameOver_ = false;
    if (gpm && Shown(gpm->panelPause)) {
        Lift();
        if (now >= waitUntil_) Press("Resume");
        return;
    }
    if (GamePlayManager::state == StateGame::PLAY) {
        Play();
    } else {
        Lift();
    }
}

}  // namespace game
