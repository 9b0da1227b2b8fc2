#pragma once
// The gameplay screen: the state of one play session, the HUD counters, the held weapon and the in-game panels.
#include <string>

#include "engine/core/Node.h"
#include "engine/ui/Ui.h"
#include "game/core/Types.h"

namespace game {

class GamePlay;
class PanelPause;
class PanelComplete;
class PanelGameOver;

class GamePlayManager : public engine::Behaviour<GamePlayManager> {
public:
    static inline bool IsShowVideo = true;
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
    static inline StateGame state = StateGame::LOADING;
    static inline GamePlayManager* Instance = nullptr;

protected:
    void OnCreate() override;
};

}  // namespace game
