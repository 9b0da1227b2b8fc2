#include "game/gameplay/GamePlayManager.h"

#include <algorithm>
#include <functional>
#include <utility>
#include <variant>

#include "engine/core/Log.h"
#include "engine/flow/Tween.h"
#include "engine/input/Input.h"
#include "engine/platform/Platform.h"
#include "game/ads/ManagerAds.h"
#include "game/core/EventDispatcher.h"
#include "game/core/Extensions.h"
#include "game/core/GameManager.h"
#include "game/gameplay/GamePlay.h"
#include "game/gameplay/LoadingManager.h"
#include "game/gameplay/PanelComplete.h"
#include "game/gameplay/PanelGameOver.h"
#include "game/gameplay/PanelMoreLive.h"
#include "game/gameplay/PanelPause.h"
#include "game/levels/LoadMap.h"
#include "game/player/PlayerController.h"

namespace game {

namespace {

// The panel shows when the interstitial is over, if the session is still there; with no ad manager in the
// scene there is nothing to wait for.
void AfterInterstitial(GamePlayManager& session, std::function<void()> then) {
    if (ManagerAds::Ins)
        ManagerAds::Ins->ShowInterstitial(session, std::move(then));
    else
        then();
}

}  // namespace

void GamePlayManager::OnCreate() {
    Instance.Set(this);
    bullet = 1;
    EventDispatcher::Instance().RegisterListener(EventID::Bullet, this, [this](const Payload& p) {
        if (const auto* t = std::get_if<TypeBullet>(&p)) OnBullet(*t);
    });
    focusSubscription_ = engine::Platform::SubscribeFocus([this](bool focused) {
        if (!focused) OnFocusLost();
    });
}

void GamePlayManager::OnFocusLost() {
    if (state == StateGame::PLAY && node().activeInHierarchy()) ChangeState(StateGame::PAUSE);
}

void GamePlayManager::OnDestroy() {
    if (auto* bus = EventDispatcher::Existing()) bus->RemoveListener(EventID::Bullet, this);
    engine::Platform::UnsubscribeFocus(focusSubscription_);
    Instance.Clear(this);
}

void GamePlayManager::OnActivate() {
    SetDefault();
    if (gamePlay) gamePlay->node().SetActive(true);
    if (panelPause) Extensions::Hide(*panelPause);
}

void GamePlayManager::OpenAttempt() {
    StopSequence(win_);
    glide_.Kill();
    outcome_ = Outcome::Open;
    winWhileDown_ = false;
    if (panelComplete && panelComplete->node().activeSelf()) Extensions::Hide(*panelComplete);
    if (panelGameOver) {
        if (panelGameOver->moreLive) panelGameOver->moreLive->node().SetActive(false);
        if (panelGameOver->node().activeSelf()) Extensions::Hide(*panelGameOver);
    }
}

void GamePlayManager::Continued() {
    StopSequence(win_);
    outcome_ = Outcome::Open;
    // The ship is back (its shield takes over from the dead flag on the next frame): the win it earned
    // stands.
    if (std::exchange(winWhileDown_, false)) {
        outcome_ = Outcome::Won;
        win_ = StartSequence(WinSequence());
    }
}

void GamePlayManager::OnDeactivate() {
    if (gamePlay) gamePlay->node().SetActive(false);
}

void GamePlayManager::OnFrame() {
    using engine::Input;
    using engine::Key;
    auto post = [](TypeBullet t) { EventDispatcher::Instance().PostEvent(EventID::Bullet, t); };
    if (Input::KeyPressed(Key::Num1)) post(TypeBullet::BulletLaser);
    if (Input::KeyPressed(Key::Num2)) post(TypeBullet::Bullet4);
    if (Input::KeyPressed(Key::Num3)) post(TypeBullet::Bullet5);
    // P (a gamepad's START) pauses and resumes without aiming at the buttons. Escape (a phone's back key)
    // pauses too; on the pause panel it is the panel's own back key, which resumes.
    const bool pauseKey = Input::KeyPressed(Key::P);
    if ((pauseKey || Input::KeyPressed(Key::Escape)) && state == StateGame::PLAY && !PlayerController::isDie)
        ChangeState(StateGame::PAUSE);
    else if (pauseKey && state == StateGame::PAUSE && panelPause && panelPause->node().activeSelf())
        panelPause->Resume();
}

LoadMap* GamePlayManager::levelLoader() const {
    return gamePlay && gamePlay->loadingManager ? gamePlay->loadingManager->loadMap : nullptr;
}

void GamePlayManager::RestartLevel() {
    OpenAttempt();
    if (LoadMap* loader = levelLoader()) {
        loader->ResetData();
        loader->Init();
    }
    if (auto* ship = PlayerController::Instance.get()) {
        ship->OnInit();
        ship->EnterReleased();
    }
}

// The one write of a HUD counter: the rule's new value (saturated), then its label.
void GamePlayManager::Write(int32_t& counter, int64_t value, engine::UiText* txt, std::string_view prefix) {
    counter = Extensions::AddSaturated(0, value);  // within the int32 range
    Extensions::ShowText(this, txt, counter, prefix);
}

void GamePlayManager::SetHealth(int32_t delta) {
    // A loss that would take it below 0 is not taken.
    const int64_t next = static_cast<int64_t>(health) + delta;
    Write(health, next < 0 ? health : next, txtHealth);
}

void GamePlayManager::SetBullet(int32_t delta) {
    Write(bullet, std::max<int64_t>(1, static_cast<int64_t>(bullet) + delta), txtBullet);
}

void GamePlayManager::SetMana(int32_t delta) {
    int64_t next = static_cast<int64_t>(mana) + delta;
    if (next >= 25) {
        SetRocket(1);
        next -= 25;
    }
    Write(mana, next, txtMana);
}

void GamePlayManager::SetRocket(int32_t delta) {
    Write(rocket, static_cast<int64_t>(rocket) + delta, txtRocket);
}

void GamePlayManager::SetScore(int32_t delta) {
    Write(score, static_cast<int64_t>(score) + delta, txtScore, TEXT_SCORE);
}

void GamePlayManager::SetDefault() {
    OpenAttempt();
    GameManager* gm = GameManager::Instance;
    const DataGame& d = gm ? gm->data() : GameConfig::Fallback().dataGame;
    Write(health, d.Health, txtHealth);
    Write(mana, d.Mana, txtMana);
    Write(rocket, d.Rocket, txtRocket);
    Write(score, 0, txtScore, TEXT_SCORE);
    Write(map, gm ? gm->level : 1, txtMap, TEXT_MAP);
    // An endless run says so where the level number would be.
    if (txtMap && gm && gm->isEndless) txtMap->SetText(TEXT_ENDLESS);
    EventDispatcher::Instance().PostEvent(EventID::Bullet, TypeBullet::Bullet1);
    Write(bullet, 1, txtBullet);
    if (auto* ship = PlayerController::Instance.get()) ship->OnInit();
}

// Picking up the held kind again raises its level; another kind is taken over at the level already reached.
void GamePlayManager::OnBullet(TypeBullet t) {
    auto* ship = PlayerController::Instance.get();
    if (t == TypeBullet::BulletAll || t == typeBullet)
        Write(bullet, static_cast<int64_t>(bullet) + 1, txtBullet);
    else if (t == TypeBullet::Power && ship)
        ship->isMaxBullet = true;
    if (t != TypeBullet::BulletAll && t != TypeBullet::Power && t != TypeBullet::None) typeBullet = t;
    if (ship) ship->SetBullet();
    Extensions::ShowText(this, txtBullet, bullet);
}

void GamePlayManager::ChangeState(StateGame target) {
    switch (target) {
        case StateGame::LOADING:
            if (LoadMap* loader = levelLoader()) loader->ResetData();
            if (panelPause) Extensions::Hide(*panelPause);
            if (panelGameOver) Extensions::Hide(*panelGameOver);
            if (panelComplete) Extensions::Hide(*panelComplete);
            state = StateGame::LOADING;
            break;
        case StateGame::PLAY:
            state = StateGame::PLAY;
            break;
        case StateGame::PAUSE:
            AfterInterstitial(*this, [this] {
                if (panelPause) Extensions::Show(*panelPause, 0);
            });
            // At once as well: the game must stop even while an ad is still loading.
            if (panelPause) Extensions::Show(*panelPause, 0);
            state = StateGame::PAUSE;
            break;
        case StateGame::NEXTLEVEL: {
            GameManager* gm = GameManager::Instance;
            const int levels = gm ? gm->LevelCount() : 0;
            if (gm && gm->isEndless && LoadMap::idMap < levels) {
                if (LoadMap* loader = levelLoader()) loader->NextMap();
                return;
            }
            RequestWin();
            return;
        }
        case StateGame::GAMEOVER:
            if (IsDecided()) return;
            outcome_ = Outcome::Lost;
            if (auto* ship = PlayerController::Instance.get()) ship->HidePlayButtons();
            AfterInterstitial(*this, [this] {
                if (panelGameOver) Extensions::Show(*panelGameOver, 0);
            });
            engine::Log::Message("Gameover");
            state = StateGame::GAMEOVER;
            break;
    }
}

void GamePlayManager::RequestWin() {
    if (IsDecided()) return;  // a boss asks, and the wave check asks again
    // The ship was hit first: that loss stands, unless a continue brings the ship back to collect the win.
    const bool loading = gamePlay && gamePlay->IsLoading();
    if (PlayerController::isDie && !loading) {
        winWhileDown_ = true;
        return;
    }
    outcome_ = Outcome::Won;
    win_ = StartSequence(WinSequence());
}

// Runs on the session, so leaving the gameplay screen mid-way drops it instead of opening a panel elsewhere.
engine::Sequence GamePlayManager::WinSequence() {
    co_await engine::Wait(LoadMap::idBoss == -1 ? 2.0f : 7.0f);
    state = StateGame::NEXTLEVEL;
    if (auto* ship = PlayerController::Instance.get()) {
        ship->HidePlayButtons();
        glide_ = engine::Tweens::Move(ship->node(), {0, 0, 0}, 0.5f);
        co_await engine::WaitUntil([this] { return !glide_.IsActive(); });
    }
    AfterInterstitial(*this, [this] {
        if (panelComplete) Extensions::Show(*panelComplete, 0);
    });
}

void GamePlayManager::ClickPause(engine::UiButton& btn) {
    Extensions::Click(btn, [this] { ChangeState(StateGame::PAUSE); });
}

}  // namespace game
