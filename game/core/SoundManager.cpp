/*
 * Plays music and sound effects through audio channels that OnCreate adds to the manager's own
 * node. The play methods come after OnCreate: apart from the enemy sounds, they use their channel
 * without checking that it exists. Each picks a clip for the channel and hands it to
 * Extensions::PlayAudio with a volume set for that sound. Music, clicks, ship sounds and shot hits
 * have one channel apiece, while enemy sounds are spread over a pool so that they can overlap.
 */
#include "game/core/SoundManager.h"

#include "game/core/Extensions.h"

namespace game {

void SoundManager::OnCreate() {
    Instance.Set(this);
    SoundEnemies.clear();
    // Room for the whole pool is taken here, so moving a spare channel into this list during play
    // never reallocates it.
    SoundEnemies.reserve(kEnemyChannels);
    spareEnemyChannels_.clear();
    for (int i = 0; i < kEnemyChannels; ++i)
        spareEnemyChannels_.push_back(&node().AddComponent<engine::AudioChannel>());
    ClickButton = &node().AddComponent<engine::AudioChannel>();
    SoundBG = &node().AddComponent<engine::AudioChannel>();
    SoundBG->loop = true;
    SoundBulletPlayer = &node().AddComponent<engine::AudioChannel>();
    SoundBulletPlayer->loop = false;
    SoundPlayer = &node().AddComponent<engine::AudioChannel>();
}

void SoundManager::OnDestroy() {
    Instance.Clear(this);
}

void SoundManager::PlaySoundBg(Scene scene) {
    float volume;
    switch (scene) {
        case Scene::HOME:
            SoundBG->clip = clipSoundBgMenu;
            volume = 0.6f;
            musicName_ = "home";
            break;
        case Scene::SELECTLEVEL:
            SoundBG->clip = clipSoundBgLevel;
            volume = 0.4f;
            musicName_ = "select";
            break;
        case Scene::GAMEPLAY:
            SoundBG->clip = clipSoundBgGamePlay;
            volume = 0.3f;
            musicName_ = "gameplay";
            break;
        default:
            // Returning here also skips the musicScene_ assignment below, so ReplayMusic keeps the
            // last screen that had music, and volume is never read unset.
            return;  // the shop keeps whatever plays
    }
    musicScene_ = scene;
    Extensions::PlayAudio(*SoundBG, volume);
}

void SoundManager::ReplayMusic() {
    // SHOP means that no music has been asked for yet: it is the starting value, and PlaySoundBg
    // never stores it.
    if (musicScene_ != Scene::SHOP && !SoundBG->IsPlaying()) PlaySoundBg(musicScene_);
}

void SoundManager::PlayClickButton() {
    ClickButton->clip = clipButtonClick;
    Extensions::PlayAudio(*ClickButton, 1);
}

void SoundManager::PlaySoundPlayer(int id) {
    SoundPlayer->clip = id == 0 ? clipPlayerDie : id == 1 ? clipBonusBullet : nullptr;
    Extensions::PlayAudio(*SoundPlayer, 1);
}

engine::AudioChannel* SoundManager::EnemyChannel() {
    // The first idle channel in use; else a spare one; else, with all of them busy, the one that has played
    // longest starts over: the sounds that overlap stay at the number made up front however long one plays.
    engine::AudioChannel* oldest = nullptr;
    for (auto* c : SoundEnemies) {
        if (!c->IsPlaying()) return c;
        if (!oldest || c->PlayTime() > oldest->PlayTime()) oldest = c;
    }
    if (!spareEnemyChannels_.empty()) {
        engine::AudioChannel* channel = spareEnemyChannels_.back();
        spareEnemyChannels_.pop_back();
        // A channel stays in this list for good; once its sound ends, the loop above finds it idle
        // and uses it again.
        SoundEnemies.push_back(channel);
        return channel;
    }
    return oldest;
}

void SoundManager::PlaySoundEnemy(int id) {
    engine::AudioChannel* channel = EnemyChannel();
    if (!channel) return;  // not created yet
    switch (id) {
        case 0:
            channel->clip = clipEnemyHit;
            Extensions::PlayAudio(*channel, 0.1f);
            break;
        case 1:
            channel->clip = clipEnemyDie;
            Extensions::PlayAudio(*channel, 0.25f);
            break;
        case 2:
            channel->clip = clipEnemySpaceDie;
            Extensions::PlayAudio(*channel, 0.25f);
            break;
        case kMissileLaunch:
            channel->clip = clipMissileLaunch;
            Extensions::PlayAudio(*channel, 0.2f);
            break;
        case kMeteorBreak:
            channel->clip = clipMeteorBreak;
            Extensions::PlayAudio(*channel, 0.25f);
            break;
        case kBarrierHit:
            channel->clip = clipBarrierHit;
            Extensions::PlayAudio(*channel, 0.12f);
            break;
        case kBossHit:
            channel->clip = clipBossHit;
            Extensions::PlayAudio(*channel, 0.1f);
            break;
        case kBossShot:
            channel->clip = clipBossShot;
            Extensions::PlayAudio(*channel, 0.2f);
            break;
        case kBossDie:
            channel->clip = clipBossDie;
            Extensions::PlayAudio(*channel, 0.4f);
            break;
        default:
            channel->clip = nullptr;
            break;
    }
}

void SoundManager::PlaySoundBulletPlayer(int id) {
    // Ids below 3 wait their turn: while any hit sound plays, they are dropped instead of
    // restarting the channel on every hit. Higher ids cut in, so id 5 replaces a playing id 1, but
    // id 1 is dropped while id 5 plays.
    if (id < 3 && SoundBulletPlayer->IsPlaying()) return;
    SoundBulletPlayer->clip =
        (id >= 0 && id < static_cast<int>(bullets.size())) ? bullets[static_cast<size_t>(id)] : nullptr;
    Extensions::PlayAudio(*SoundBulletPlayer, 0.25f);
}

}  // namespace game
