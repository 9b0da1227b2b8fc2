#pragma once
// The gameplay screen: the state of one play session, the HUD counters, the held weapon and the in-game
// panels.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/Node.h"
#include "engine/core/Resets.h"
#include "engine/flow/Sequence.h"
#include "engine/flow/Tween.h"
#include "engine/ui/Ui.h"
#include "game/core/Types.h"

namespace game {

class GamePlay;
class LoadMap;
class PanelPause;
class PanelComplete;
class PanelGameOver;

class GamePlayManager : public engine::Behaviour<GamePlayManager> {
  public:
    static inline engine::Static<bool> IsShowVideo{
        true};  // a video continue was used in this visit of the gameplay screen
    GamePlay* gamePlay = nullptr;
    PanelPause* panelPause = nullptr;
    PanelComplete* panelComplete = nullptr;
    PanelGameOver* panelGameOver = nullptr;
    engine::UiText *txtHealth = nullptr, *txtRocket = nullptr, *txtBullet = nullptr, *txtMana = nullptr,
                   *txtScore = nullptr, *txtMap = nullptr;
    int32_t health = 0, rocket = 0, bullet = 1, mana = 0, score = 0, map = 0;
    TypeBullet typeBullet = TypeBullet::Bullet1;
    static constexpr const char* TEXT_SCORE = "Score: ";
    static constexpr const char* TEXT_MAP = "Map: ";
    static constexpr const char* TEXT_ENDLESS = "ENDLESS";
    // The lower edge of the HUD's top bar, canvas units above the screen's middle: the field below it is in
    // the clear.
    static constexpr float kHudBottom = 520;
    static inline engine::Static<StateGame> state{StateGame::LOADING};
    static inline engine::InstanceSlot<GamePlayManager> Instance;

    // Health never goes below 0.
    void SetHealth(int32_t delta);
    // The weapon level never goes below 1.
    void SetBullet(int32_t delta);
    // Every 25 mana become a rocket, at most one per call.
    void SetMana(int32_t delta);
    void SetRocket(int32_t delta);
    void SetScore(int32_t delta);
    // The counters of a fresh session from the configuration record; re-initialises the ship.
    void SetDefault();
    void ChangeState(StateGame target);
    void ClickPause(engine::UiButton& btn);

    // A level's outcome is decided once per attempt: the first win or loss stands until the level restarts,
    // the player continues, or gameplay is left. Once won, the ship takes no more hits.
    bool IsWon() const { return outcome_ == Outcome::Won; }
    bool IsDecided() const { return outcome_ != Outcome::Open; }
    // After a bought or watched continue: the attempt is open again, and a level that ended while the ship
    // was going down is won now.
    void Continued();

    // The level loader, reached through the playfield's loading screen; null until the scene wires it.
    LoadMap* levelLoader() const;
    // The restart of every panel: the level is cleared and started again from its first wave, the ship
    // re-placed.
    void RestartLevel();

  protected:
    void OnCreate() override;
    void OnActivate() override;
    void OnDeactivate() override;
    void OnFrame() override;
    void OnDestroy() override;

  private:
    enum class Outcome { Open, Won, Lost };

    void Write(int32_t& counter, int64_t value, engine::UiText* txt, std::string_view prefix = "");
    void OnBullet(TypeBullet t);
    // The window lost the player's attention mid-level: pause, as the pause button would.
    void OnFocusLost();
    int focusSubscription_ = 0;
    void RequestWin();
    // Drops whatever this attempt had decided and every result panel with it.
    void OpenAttempt();
    engine::Sequence WinSequence();
    engine::Tween glide_;  // the ship's glide to the centre after a win
    engine::SequenceHandle win_;
    Outcome outcome_ = Outcome::Open;
    bool winWhileDown_ = false;  // the last wave went while the ship was going down
};

}  // namespace game
