#pragma once
// The playfield of the gameplay screen: wave banner, safe and unsafe markers, the meteor parent.
#include <span>
#include <string_view>

#include "engine/core/Node.h"
#include "engine/core/Resets.h"
#include "engine/flow/Sequence.h"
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
    static inline engine::InstanceSlot<GamePlay> Instance;

    // One blinking marker at each world position; markers are reused by index.
    void SetSafe(std::span<const engine::Vec3> positions);
    void SetUnSafe(std::span<const engine::Vec3> positions);
    // "WAVE w/n:" for three seconds once the loading screen is gone; the title is not shown.
    void SetInfoWave(std::string_view title, int wave);
    // Clears hazards from the field when a boss dies.
    void DisableItemEnemy();

    // True while the loading screen covers the field.
    bool IsLoading() const;

  protected:
    void OnCreate() override;
    void OnDeactivate() override;
    void OnDestroy() override;

  private:
    void SetMarkers(engine::Node* parent, const engine::UiImage* tmpl,
                    std::span<const engine::Vec3> positions);
    engine::Sequence Blink(engine::UiImage* marker);
    engine::Sequence ClearInfo();
};

}  // namespace game
