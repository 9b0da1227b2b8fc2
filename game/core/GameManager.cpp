/*
 * Keeps the player's balance and switches in step with the preference store and moves the game
 * from one screen to another. OnFirstFrame runs Init, which loads the stored values and opens the
 * home screen through ChangeState, then may go on to a requested level. Panels, loading and level
 * reset are reached through `links`; without it ChangeState still records the scene but shows
 * nothing.
 */
#include "game/core/GameManager.h"

#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/PrefStore.h"
#include "engine/render/Camera.h"
#include "engine/ui/UiFocus.h"
#include "game/core/EventDispatcher.h"
#include "game/core/Extensions.h"
#include "game/core/PrefKeys.h"
#include "game/core/SoundManager.h"

namespace game {

using engine::Prefs;

void GameManager::OnCreate() {
    Instance.Set(this);
    // A second shell destroys its own node but is already in Instance, and stays there until
    // OnDestroy hands the slot back to the first.
    if (s_instance && s_instance != this) {
        node().Destroy();
    } else {
        s_instance.Set(this);
    }
    if (auto* cam = engine::Camera::Main()) cam->SetAspect(0.5625f);
}

void GameManager::OnDestroy() {
    // Cleared before Instance is set from it; otherwise the first shell, on its way out, would be
    // put back into Instance.
    s_instance.Clear(this);
    if (Instance == this) Instance.Set(s_instance);
}

void GameManager::OnFirstFrame() {
    Init();
    if (links) links->ShowBanner();
}

void GameManager::Init() {
    if (!Prefs::HasKey(prefkeys::kPower)) Prefs::SetInt(prefkeys::kPower, 1);
    if (Prefs::HasKey(prefkeys::kCoin))
        coin = Prefs::GetInt(prefkeys::kCoin);
    else
        Prefs::SetInt(prefkeys::kCoin, 0);
    sound = Prefs::GetInt(prefkeys::kSound) == 0;
    music = Prefs::GetInt(prefkeys::kMusic) == 0;
    engine::Audio::SetListenerVolume(sound ? 1.0f : 0.0f);
    if (SoundManager::Instance && SoundManager::Instance->SoundBG)
        SoundManager::Instance->SoundBG->mute = !music;
    // Also settles a first run: with a designer balance of 100, the store got 0 above and now gets
    // 100.
    ChangeCoin(0);
    ChangeState(Scene::HOME);
    if (startLevel > 0) {
        const int asked = startLevel;
        const bool endless = startEndless;
        // The request is static and is used up here, so a later Init does not start the level
        // again.
        startLevel = 0;
        startEndless = false;
        // Said at once, not after a loading screen that leads nowhere.
        if (const std::string why = links ? links->MissingLevel(asked) : std::string(); !why.empty()) {
            engine::Log::Error("level " + std::to_string(asked) + ": " + why + " (the map has " +
                               std::to_string(LevelCount()) + " levels); the home screen opens instead");
            return;
        }
        level = asked;
        isEndless = endless;
        ChangeState(Scene::GAMEPLAY);
    }
}

void GameManager::ChangeCoin(int32_t delta) {
    // Added in 64 bits so the range check sees the true sum: coin 30 with delta -50 gives -20, and
    // balance, store and listeners stay as they were.
    int64_t result = static_cast<int64_t>(coin) + delta;
    if (result < 0 || result > INT32_MAX) return;  // refused without a message
    coin = static_cast<int32_t>(result);
    Prefs::SetInt(prefkeys::kCoin, coin);
    EventDispatcher::Instance().PostEvent(EventID::Coin);
}

void GameManager::ChangeSound(engine::UiImage* check) {
    sound = !sound;
    if (check) check->SetSprite(checkSprite(sound));
    Prefs::SetInt(prefkeys::kSound, sound ? 0 : 1);
    engine::Audio::SetListenerVolume(sound ? 1.0f : 0.0f);
    // With sound off no music was started; the screen's own starts now.
    if (sound && SoundManager::Instance) SoundManager::Instance->ReplayMusic();
}

void GameManager::ChangeMusic(engine::UiImage* check) {
    music = !music;
    if (check) check->SetSprite(checkSprite(music));
    Prefs::SetInt(prefkeys::kMusic, music ? 0 : 1);
    if (SoundManager::Instance && SoundManager::Instance->SoundBG)
        SoundManager::Instance->SoundBG->mute = !music;
}

void GameManager::ChangeState(Scene target) {
    // Has to run before `scene` is overwritten, as it asks which screen is being left; going from
    // gameplay to gameplay resets nothing here.
    if (scene == Scene::GAMEPLAY && target != Scene::GAMEPLAY && links) links->LeaveGameplay(*this);
    scene = target;
    // Hide also puts the time scale back to 1, so a paused game does not leave the next screen
    // frozen.
    for (Scene s : {Scene::HOME, Scene::SELECTLEVEL, Scene::GAMEPLAY, Scene::SHOP})
        if (engine::Component* screen = Screen(s)) Extensions::Hide(*screen);
    auto* sm = SoundManager::Instance.get();
    if (target == Scene::GAMEPLAY) {
        if (sm) sm->PlaySoundBg(Scene::GAMEPLAY);
        if (links) links->EnterGameplay(*this);
        return;
    }
    EventDispatcher::Instance().PostEventGamePlay();
    switch (target) {
        // The shop makes no music request, unlike the other two menus.
        case Scene::SHOP:
            break;
        case Scene::SELECTLEVEL:
        case Scene::HOME:
            if (sm) sm->PlaySoundBg(target);
            break;
        default:
            return;
    }
    if (engine::Component* screen = Screen(target)) Extensions::Show(*screen, 1);
}

void GameManager::OnFrame() {
    using engine::Input;
    using engine::Key;
    if (Input::KeyPressed(Key::C) && engine::Platform::IsEditor()) ChangeCoin(50);
    // Up walks a menu when one shows (a paused game's panel too); only in play is it the weapon key.
    if (Input::KeyPressed(Key::Up) && !engine::UiNavigator::Walking())
        EventDispatcher::Instance().PostEvent(EventID::Bullet, TypeBullet::BulletAll);
}

void InitGame::OnCreate() {
    engine::Scene* s = engine::Scene::Current();
    engine::Node& n = s->CreateRoot("New Node");
    n.AddComponent<GameManager>();
    n.SetName("GameManager");
    s->Load("Game");
}

}  // namespace game
