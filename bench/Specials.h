#pragma once
// Keeps the special opponents of a benchmark at their busiest, in a game that is playing: eight meteors
// crossing, four homing missiles in the air and the pet drone firing beside the ship. A meteor or missile
// that ends is replaced at once, by reuse, so the numbers hold for the whole run.
#include "engine/core/Node.h"
#include "game/enemies/EnemyManager.h"
#include "game/enemies/ThienThach.h"
#include "game/gameplay/GamePlay.h"
#include "game/levels/LoadMap.h"
#include "game/player/Pet.h"

namespace bench {

class Specials {
  public:
    static constexpr int kMeteors = 8;
    static constexpr int kMissiles = 4;
    enum Mask { kMeteorMask = 1, kMissileMask = 2, kPetMask = 4 };

    Specials(game::LoadMap& loader, int mask) : loader_(loader), mask_(mask), wave0_(game::LoadMap::infoMap) {
        wave_.idThienThach = 1;
        wave_.Speed = 0.8f;
        game::LoadMap::infoMap = &wave_;
        loader_.goPet->SetActive((mask_ & kPetMask) != 0);
    }
    ~Specials() { game::LoadMap::infoMap = wave0_; }
    Specials(const Specials&) = delete;
    Specials& operator=(const Specials&) = delete;

    // Before each frame. The pet is switched on again too: a level that starts under the benchmark sets it
    // as its own file says.
    void Keep() {
        loader_.goPet->SetActive((mask_ & kPetMask) != 0);
        if (mask_ & kMeteorMask) KeepMeteors();
        if (mask_ & kMissileMask) KeepMissiles();
    }
    // True when every kind asked for is up.
    bool Up() const {
        return (!(mask_ & kMeteorMask) || Meteors() == kMeteors) &&
               (!(mask_ & kMissileMask) || Missiles() == kMissiles) &&
               (!(mask_ & kPetMask) || PetShots() > 0);
    }

    int Meteors() const {
        int n = 0;
        const engine::Node& root = *game::GamePlay::Instance->trnThienThach;
        for (int i = 0; i < root.childCount(); ++i) n += root.child(i).activeSelf();
        return n;
    }
    int Missiles() const { return game::EnemyManager::Instance->CountFlyingMissiles(); }
    int PetShots() const { return loader_.goPet->GetComponent<game::Pet>()->CountFlying(); }

  private:
    void KeepMeteors() {
        engine::Node& root = *game::GamePlay::Instance->trnThienThach;
        for (int have = Meteors(); have < kMeteors; ++have) {
            const int k = next_++ % 3;
            const engine::Node& tmpl = *loader_.arrThienThach[static_cast<size_t>(11 + k)];
            engine::Node& m = game::LoadMap::GetInstance(root, tmpl);
            m.SetPosition({-3.0f + static_cast<float>(next_ % 7), 7.5f, 0});
            game::InfoEnemy info;
            info.Type = static_cast<game::TypeEnemy>(11 + k);
            info.Health = 1000000;  // they cross the whole screen under fire
            m.GetComponent<game::ThienThach>()->Init(info);
        }
    }
    void KeepMissiles() {
        for (int have = Missiles(); have < kMissiles; ++have)
            game::EnemyManager::Instance->InstanceBullet12({-3.0f + 2.0f * static_cast<float>(have), 6, 0});
    }

    game::LoadMap& loader_;
    int mask_;
    game::InfoMap wave_;
    const game::InfoMap* wave0_;
    int next_ = 0;
};

}  // namespace bench
