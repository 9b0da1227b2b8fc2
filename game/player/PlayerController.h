#pragma once
// The player's ship: follows the finger inside a fixed rectangle, fires its weapon on a timer, is shielded after
// every activation, dies at the first unshielded hit, and hands out the screen bomb.
#include <vector>

#include "engine/core/Node.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Particles.h"
#include "engine/render/SpriteView.h"
#include "engine/ui/Ui.h"

namespace game {

class Bullet5;
class Rocket;

class PlayerController : public engine::Behaviour<PlayerController> {
public:
    std::vector<engine::Node*> arrGun1;  // gun points; every shot starts at arrGun1[0]
    static inline PlayerController* Instance = nullptr;
    Bullet5* bullet5 = nullptr;
    engine::SpriteView* spriteRender = nullptr;
    engine::UiButton* btnRocket = nullptr;
    engine::UiButton* btnPause = nullptr;
    engine::Node* goSafe = nullptr;
    engine::Collider2D* collider = nullptr;
    static inline bool isDie = false;
    float dxDie = 0;
    float dyInit = -8.0f;
    engine::Vec3 deltaPos{};
    engine::Node* goRocket = nullptr;
    engine::Node* trContent = nullptr;
    engine::Node* trRocket = nullptr;
    std::vector<engine::Particles*> eff;
    engine::Particles* effDie = nullptr;
    engine::Particles* effBullet = nullptr;
    bool isMaxBullet = false;
    engine::Node* laser = nullptr;

    void OnInit();
    void SetBullet();
    void SetBullet2();
    void FireBullet();
    void CancelMaxBullet();
    void OnHit();
    void ClickRocket();
    void SetButtonRocket(bool isShow);
};

}  // namespace game
