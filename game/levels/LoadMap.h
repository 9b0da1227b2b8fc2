#pragma once
// The level loader on the formation root (the node that parents every enemy and the boss): loads a level,
// runs its waves one after the other, decides when a wave is cleared, spawns the boss, reports the win or the
// loss, gives each level a random background and keeps the formation swaying.
//
// A wave goes: spawn step (LoadMap1: the wave's record, markers, title and bonus draw, 2 s, one spawner per
// enemy)
// -> wave check (CheckTurn: the wave has begun to appear, the field is clear, the session is in PLAY) -> next
// wave. What the loader sends to the spawned kinds, and how it counts them, is in LevelMessages.h.
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Node.h"
#include "engine/core/Resets.h"
#include "engine/flow/Sequence.h"
#include "engine/flow/Tween.h"
#include "engine/render/Sprite.h"
#include "game/core/Types.h"
#include "game/levels/Formation.h"
#include "game/levels/LevelRules.h"
#include "game/levels/MapData.h"

namespace game {

class LoadMap : public engine::Behaviour<LoadMap> {
  public:
    // Designer-set templates, indexed by the integer value of InfoEnemy.Type / TypeBoss. Each template's
    // first child is its body.
    std::vector<engine::Node*> arrEnemy;
    std::vector<engine::Node*> arrThienThach;
    std::vector<engine::Node*> arrBoss;
    engine::Component* clsBoss = nullptr;   // the live boss of this level
    engine::Node* trnThienThach = nullptr;  // the meteor root, taken from the playfield at level start
    MapData data;
    float disMove = 0.5f;                     // half-amplitude of the sway
    engine::Node* trnBg = nullptr;            // background node; each direct child draws one material
    engine::Node* goPet = nullptr;            // the pet drone, shown in the levels that ask for it
    std::vector<engine::MaterialRef> matsBg;  // background looks, one per level

    // Drops a weapon pickup of the given kind at a world position (the enemy director's pickup, set up by the
    // composition root). The level-start grant of bought weapon bonuses goes through it.
    std::function<void(engine::Vec3, TypeBullet)> dropBonus;

    // "Maps/MapN", the logical asset of level N; why level N cannot be read ("Maps/Map99.json not found"),
    // empty when its file is there.
    static std::string LevelLogical(int level);
    static std::string MissingLevel(int level);

    static inline engine::Static<float> distance{0.8f};
    static inline engine::Static<int> width{7};
    static inline engine::Static<bool> isDone{false};
    static inline engine::Static<int> countWave{0};
    static inline engine::Static<int> currentWave{0};
    static inline engine::Static<int> idMap{0};
    static inline engine::Static<int> idBoss{0};
    // The running wave, an entry of the live loader's `data`; nullptr before the first wave and while a level
    // is being replaced.
    static inline engine::Static<const InfoMap*> infoMap{nullptr};

    // The level in GameManager.level, from its first wave.
    void Init();
    // Clears the play field and stops the loader's sequences (not the sway).
    void ResetData();
    // Loads level idMap and starts its first pending wave. A missing or broken level file gives one message
    // naming the file (and the field) and the game goes back to the level select screen; returns false then.
    bool LoadDataMap();
    void LoadWave();
    // Development runs: the file of `level` changed on disk. A file that reads and keeps the level rules
    // replaces the remembered level (the next start of it reads the file again) and true is returned; else
    // one message names the file and the field, the old level stays in use and false is returned.
    bool TakeChangedLevel(int level);
    // Endless play: the next level in place, once the last wave has started.
    void NextMap();
    // (Re)starts the wave check; at most one runs.
    void CheckWave();
    bool isWaveBoss() const { return countWave == currentWave && idBoss != -1; }
    // The sway: world x to -disMove (left) or +disMove over 3 s, easing out, then the other way, forever. A
    // new call replaces the running sway, so restarting a level never stacks two swings on the formation.
    void Move(bool left);
    // The sway's two ends for a grid wave: at most disMove each way, less where the wave's outermost slots
    // would carry a bird past the edge of the field.
    void FitSway(const InfoMap& wave);
    float swayLeft() const { return swayLeft_; }
    float swayRight() const { return swayRight_; }
    static constexpr float kFieldHalfWidth = game::kFieldHalfWidth;
    static constexpr float kBirdHalfWidth = 0.4f;  // the widest enemy is 0.8 across

    // Spawners (timed sequences of the loader, so ResetData and NextMap stop the ones still waiting).
    engine::Sequence LoadMap1();
    engine::Sequence LoadEnemy(engine::Node* enemy, std::string path, InfoEnemy prInfo, float speed,
                               bool rotation);
    engine::Sequence LoadEnemy(InfoEnemy prInfo, int count, std::vector<int> bonus);
    engine::Sequence LoadThienThach(InfoEnemy prInfo, std::vector<int> bonus, int count);
    // One space ship of the wave's SpaceShips list; `count` is its ordinal (after the wave's other enemies).
    engine::Sequence LoadEnemySpace(InfoEnemy prInfo, int count, std::vector<int> bonus);
    void LoadBoss();

    // The bonus ordinals of the running wave: between Bonus[0] and Bonus[1] draws, each in 0 .. total-1. The
    // ordinals count from 1, so a drawn 0 makes no carrier.
    std::vector<int> InitBonus(int total);
    // If `ordinal` was drawn, the instance carries one weapon bonus drawn from the wave's Bonus[2..].
    static void ApplyBonus(engine::Node& instance, int ordinal, const std::vector<int>& drawn);
    // The level-start grant of the bonuses bought in the shop (rockets, falling weapon pickups). Each kind's
    // stock is read once and zeroed; at most its shop bound of pickups fall, a few a frame.
    void InitBonus();
    void SetBonus(TypeBonus type, TypeBullet id);
    static constexpr int kGrantDropsPerFrame = 2;

    // The reuse rule: the first inactive child of `parent` named like the template, unless an active child
    // comes first; else a new copy of the template. The instance is active and last among its siblings.
    static engine::Node& GetInstance(engine::Node& parent, const engine::Node& tmpl);

    // Formation geometry over the running wave's grid.
    static FormationGrid Grid() { return {width, distance}; }
    static engine::Vec3 GridToVector(float dx, float dy, float dis) {
        return game::GridToVector(Grid(), dx, dy, dis);
    }
    static engine::Vec3 GridToVector2(float dx, float dy, float dis) {
        return game::GridToVector2(Grid(), dx, dy, dis);
    }

    // The kinds this loader can spawn, for the level rules.
    LevelTemplates Templates() const;

    // True while an enemy or a meteor that holds the next wave back is active.
    bool AnyWaveObjectActive() const;

    ~LoadMap() override;

  private:
    engine::Sequence CheckTurn();
    void PickBackground();
    engine::Node* Template(const std::vector<engine::Node*>& list, const char* listName, TypeEnemy type);
    void LeaveLevel(const std::string& message);
    // The first break of the level rules as one message, or empty.
    std::string RulesMessage(const MapData& level, const std::string& file) const;
    engine::Sequence DropBonuses(std::vector<TypeBullet> drops);

    engine::SequenceHandle checkTurn_;
    engine::Tween sway_;
    float swayLeft_ = -0.5f, swayRight_ = 0.5f;
    std::set<std::pair<const void*, int>> missingTemplates_;  // reported once per level
    std::vector<TypeBullet> grant_;                           // the level-start pickups still to fall
};

}  // namespace game
