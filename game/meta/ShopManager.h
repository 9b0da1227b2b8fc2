#pragma once
// The shop screen: keeps its coin label current and leads back home. The upgrade panel sits on it.
#include "engine/core/Node.h"
#include "engine/ui/Ui.h"

namespace game {

class ShopManager : public engine::Behaviour<ShopManager> {
  public:
    engine::UiText* txtCoin = nullptr;
    void ClickBack(engine::UiButton& btn);

  protected:
    void OnCreate() override;
    void OnActivate() override;
};

}  // namespace game
