#pragma once
// The game shell: owns the coin balance, the sound and music switches, the level in play, the endless flag
// and the configuration record, and switches between the four screens (panels of the one scene).
#include <array>
#include <string>

#include "engine/core/Node.h"
#include "engine/core/Resets.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Ui.h"
#include "game/core/GameConfig.h"
#include "game/core/Types.h"

namespace game {

class HomeManager;
class SelectLevelManager;
class GamePlayManager;
class ShopManager;
class LoadingManager;
class GameManager;

// What the shell needs of the screens and services above it, supplied by the composition root: the shell
// holds its designer references by their types' names only and never reaches into them.
class ShellLinks {
  public:
    virtual ~ShellLinks() = default;
    // The component whose node is the screen's panel; nullptr when the shell has no such screen.
    virtual engine::Component* Screen(const GameManager& gm, Scene screen) const = 0;
    // Shows the gameplay screen (the screens are hidden already) and starts the loading screen.
    virtual void EnterGameplay(GameManager& gm) const = 0;
    // Leaving gameplay for another screen: the level is reset.
    virtual void LeaveGameplay(GameManager& gm) const = 0;
    virtual void ShowBanner() const = 0;
    // The number of levels on the map (0 without one), and the unlock of the level after the one just won.
    virtual int LevelCount(const GameManager& gm) const = 0;
    // Why level `level` cannot be played ("Maps/Map99.json not found"), or empty when its file is there.
    virtual std::string MissingLevel(int level) const = 0;
    virtual void UnlockNextLevel(GameManager& gm) const = 0;
};

class GameManager : public engine::Behaviour<GameManager> {
  public:
    // Designer-set references (the shell made by the boot component has none of them)
    HomeManager* homeManager = nullptr;
    SelectLevelManager* selectLevelManager = nullptr;
    GamePlayManager* gamePlayManager = nullptr;
    ShopManager* shopManager = nullptr;
    int32_t coin = 0;  // never negative; the designer's start balance is used on a first run
    int32_t level = 1;
    bool sound = true;
    bool music = true;
    std::array<engine::SpriteRef, 2> checks;  // [0] a switch that is off, [1] one that is on
    const GameConfig* config = nullptr;
    LoadingManager* loadManager = nullptr;
    bool isEndless = false;
    const ShellLinks* links = nullptr;  // none: the shell switches no screens (the boot-made one)

    static inline engine::InstanceSlot<GameManager> s_instance;  // the first live shell
    static inline engine::InstanceSlot<GameManager> Instance;    // the most recently created shell
    static inline engine::Static<Scene> scene{Scene::HOME};      // the screen shown last
    static inline int startLevel = 0;         // --level N: go straight into level N after start-up
    static inline bool startEndless = false;  // ... and play it in endless mode

    void Init();
    // The map's level count and the unlock of the next level, for play, which stands below the map.
    int LevelCount() const { return links ? links->LevelCount(*this) : 0; }
    void UnlockNextLevel() {
        if (links) links->UnlockNextLevel(*this);
    }
    void ChangeCoin(int32_t delta);
    void ChangeSound(engine::UiImage* check);
    void ChangeMusic(engine::UiImage* check);
    void ChangeState(Scene target);

    // The configuration record every reader uses (the designer's asset, or the built-in fallback).
    const DataGame& data() const { return (config ? *config : GameConfig::Fallback()).dataGame; }
    const engine::SpriteRef& checkSprite(bool on) const { return checks[on ? 1 : 0]; }

  protected:
    engine::Component* Screen(Scene s) const { return links ? links->Screen(*this, s) : nullptr; }
    void OnCreate() override;
    void OnFirstFrame() override;
    void OnFrame() override;
    void OnDestroy() override;
};

// The boot component: makes a short-lived shell and loads the scene "Game" in place of the boot scene.
class InitGame : public engine::Behaviour<InitGame> {
  protected:
    void OnCreate() override;
};

}  // namespace game
