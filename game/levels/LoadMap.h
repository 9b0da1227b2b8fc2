#pragma once
// The level loader on the formation root (the node that parents every enemy and the boss): loads a level, runs its
// waves one after the other, decides when a wave is cleared, spawns the boss, reports the win or the loss, gives
// each level a random background and keeps the formation swaying.
#include <string>
#include <vector>

#include "engine/core/Node.h"
#include "engine/flow/Sequence.h"
#include "engine/render/Sprite.h"
#include "game/core/Types.h"
#include "game/levels/Formation.h"
#include "game/levels/MapData.h"

namespace game {

class Enemy;

class LoadMap : public engine::Behaviour<LoadMap> {
public:
    // Designer-set templates, indexed by the integer value of InfoEnemy.Type / TypeBoss.
    std::vector<engine::Node*> arrEnemy;
    std::vector<engine::Node*> arrThienThach;
    std::vector<engine::Node*> arrBoss;
    engine::Component* clsBoss = nullptr;  // the live boss of this level
    engine::Node* trnThienThach = nullptr;  // the meteor root, taken from the playfield at level start
    MapData data;
    float disMove = 0.5f;  // half-amplitude of the sway
    engine::Node* trnBg = nullptr;                // background node; each direct child draws one material
    std::vector<engine::MaterialRef> matsBg;      // background looks, one per level

    static inline float distance = 0.8f;
    static inline int width = 7;
    static inline bool isDone = false;
    static inline int countWave = 0;
    static inline int currentWave = 0;
    static inline int idMap = 0;
    static inline int idBoss = 0;
    static inline const InfoMap* infoMap = nullptr;

    void Init();
    void ResetData();
    void LoadDataMap();
    void LoadWave();
    void NextMap();
    void CheckWave();
    bool isWaveBoss() const { return countWave == currentWave && idBoss != -1; }
    void Move(bool left);

    // Formation geometry over the running wave's grid.
    static FormationGrid Grid() { return {width, distance}; }
    static engine::Vec3 GridToVector(float dx, float dy, float dis) { return game::GridToVector(Grid(), dx, dy, dis); }
    static engine::Vec3 GridToVector2(float dx, float dy, float dis) { return game::GridToVector2(Grid(), dx, dy, dis); }

    static void ResetStatics();
};

}  // namespace game
