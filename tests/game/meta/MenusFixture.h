#pragma once
// The whole scene "Game" on its home screen, with shortcuts to the menu parts the tests look at.
#include <string>

#include "engine/core/Scene.h"
#include "game/core/GameManager.h"
#include "game/meta/ItemShop.h"
#include "game/meta/PanelShop.h"
#include "game/meta/PopupBuy.h"
#include "game/meta/SelectLevelManager.h"
#include "tests/game/GameFixture.h"

namespace game::testing {

class MenusFixture : public HomeFixture {
  protected:
    SelectLevelManager& map() { return *gm().selectLevelManager; }
    PanelShop& shop() { return *map().panelShop; }
    PopupBuy& popup() { return *shop().trnSelect->GetComponent<PopupBuy>(); }
    engine::Node& Path(const std::string& path) {
        engine::Node* n = scene().FindPath(path);
        EXPECT_NE(n, nullptr) << path;
        return *n;
    }
    ItemShop& Item(TypeBonus t) {
        return *Path("Canvas/SelectLevel/BonusShop/Items/Item" + std::string(Name(t)))
                    .GetComponent<ItemShop>();
    }
    // The map, then the bonus shop over it with its items set up.
    void OpenBonusShop() {
        gm().ChangeState(Scene::SELECTLEVEL);
        Frames(2);
        engine::Node& shopNode = shop().node();
        shopNode.SetActive(true);
        Frames(2);
    }
};

}  // namespace game::testing
