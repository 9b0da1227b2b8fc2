#pragma once
// The playfield of the gameplay screen: wave banner, safe and unsafe markers, the meteor parent.
#include "engine/core/Node.h"
#include "engine/ui/Ui.h"

namespace game {

class GamePlayManager;
class LoadingManager;

class GamePlay : public engine::Behaviour<GamePlay> {
public:
    GamePlayManager* gamePlayManager = nullptr;
    engine::Node* trnsSafe = nullptr;
    engine::Node* trnsUnSafe = nullptr;
    engine::UiImage* imgSafe = nullptr;
    engine::UiImage* imgUnSafe = nullptr;
    LoadingManager* loadingManager = nullptr;
    engine::Node* trnThienThach = nullptr;
    engine::Node* goEffects = nullptr;
    engine::UiText* txtInfo = nullptr;
    static inline GamePlay* Instance = nullptr;

protected:
    void OnCreate() override;
};

}  // namespace game
