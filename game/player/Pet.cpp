/*
 * Keeps one firing loop running while the node is active, reusing hidden shots and creating one
 * only when all are in flight.
 */
#include "game/player/Pet.h"

namespace game {

void Pet::OnActivate() {
    // Ends a leftover loop first; two running together would double the rate of fire.
    StopAllSequences();
    StartSequence(InitBullet());
}

void Pet::OnDeactivate() {
    StopAllSequences();
}

engine::Sequence Pet::InitBullet() {
    while (node().activeInHierarchy()) {
        // The wait comes first, so activation itself fires nothing.
        co_await engine::Wait(kInterval);
        BulletPet* shot = nullptr;
        for (BulletPet* b : lsBulletPet) {
            if (!b->node().activeSelf()) {
                shot = b;
                break;
            }
        }
        if (!shot) {
            if (!bulletPet || !trnBulletPet) co_return;
            shot = engine::Node::Instantiate(bulletPet->node(), trnBulletPet.get()).GetComponent<BulletPet>();
            if (!shot) co_return;
            lsBulletPet.push_back(shot);
        }
        shot->Init(node().position());
    }
}

int Pet::CountFlying() const {
    int n = 0;
    for (const BulletPet* b : lsBulletPet) n += b->node().activeSelf();
    return n;
}

}  // namespace game
