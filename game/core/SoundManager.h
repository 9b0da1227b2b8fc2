#pragma once
// Music for each screen and every sound effect, through a few channels on the manager's own node: music,
// button clicks, the ship, player-shot hits, and a fixed set of enemy channels made up front.
#include <array>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/Node.h"
#include "engine/core/Resets.h"
#include "game/core/Types.h"

namespace game {

class SoundManager : public engine::Behaviour<SoundManager> {
  public:
    // Designer-set clips
    std::array<engine::AudioClipRef, 8> bullets;  // hit sound per weapon kind, by TypeBullet value
    engine::AudioClipRef clipButtonClick;
    engine::AudioClipRef clipEnemyHit;  // enemy sound 0
    engine::AudioClipRef clipEnemyDie;  // enemy sound 1
    engine::AudioClipRef clipSoundBgMenu;
    engine::AudioClipRef clipSoundBgLevel;
    engine::AudioClipRef clipSoundBgGamePlay;
    engine::AudioClipRef clipPlayerDie;      // ship sound 0
    engine::AudioClipRef clipBonusBullet;    // ship sound 1
    engine::AudioClipRef clipEnemySpaceDie;  // enemy sound 2
    engine::AudioClipRef clipMissileLaunch;  // enemy sound 4
    engine::AudioClipRef clipMeteorBreak;    // enemy sound 5
    engine::AudioClipRef clipBarrierHit;     // enemy sound 6
    engine::AudioClipRef clipBossHit;        // enemy sound 7
    engine::AudioClipRef clipBossShot;       // enemy sound 8
    engine::AudioClipRef clipBossDie;        // enemy sound 9

    // Enemy sound ids beyond the first three (3 has no clip).
    static constexpr int kMissileLaunch = 4;
    static constexpr int kMeteorBreak = 5;
    static constexpr int kBarrierHit = 6;
    static constexpr int kBossHit = 7;
    static constexpr int kBossShot = 8;
    static constexpr int kBossDie = 9;

    // Enemy channels made idle up front, and the most there ever are: weapon 12 on a full formation keeps
    // some 40 hit sounds going at once, and a channel made in play allocates. The 48 cost about 5 KB. With
    // every one busy, the one that has played longest starts the new sound.
    static constexpr int kEnemyChannels = 48;
    static_assert(kEnemyChannels > 0);

    static inline engine::InstanceSlot<SoundManager> Instance;
    // The enemy channels in use so far; the list takes one of the idle ones only when all in it are busy,
    // up to kEnemyChannels.
    std::vector<engine::AudioChannel*> SoundEnemies;
    engine::AudioChannel* ClickButton = nullptr;
    engine::AudioChannel* SoundBulletPlayer = nullptr;
    engine::AudioChannel* SoundBG = nullptr;
    engine::AudioChannel* SoundPlayer = nullptr;

    void PlaySoundBg(Scene scene);
    // Starts again the music of the screen that asked for one last (when sound is switched on).
    void ReplayMusic();
    void PlayClickButton();
    void PlaySoundPlayer(int id);
    void PlaySoundEnemy(int id);
    void PlaySoundBulletPlayer(int id);

    // Which music was started last ("home", "select", "gameplay"), for the state dump.
    const std::string& musicName() const { return musicName_; }

  protected:
    void OnCreate() override;
    void OnDestroy() override;

  private:
    // The channel for the next enemy sound (nullptr before the manager is created).
    engine::AudioChannel* EnemyChannel();

    std::string musicName_;
    std::vector<engine::AudioChannel*> spareEnemyChannels_;  // idle, not yet in SoundEnemies
    Scene musicScene_ = Scene::SHOP;                         // none yet
};

}  // namespace game
