/*
 * Runs an endless loop of delayed tweens: Move starts one, its completion calls MoveDone, and that
 * advances the index and calls Move again.
 */
#include "game/gameplay/Slide.h"

#include "engine/flow/Tween.h"
#include "engine/ui/Ui.h"

namespace game {

void Slide::OnFirstFrame() {
    if (!trnList) return;
    pos = trnList->position();
    count = static_cast<int32_t>(sprites.size());
    index = 0;
    if (count > 0) Move();
    RefreshDots();
}

void Slide::OnDestroy() {
    // The strip's move calls back into this component; it must not outlive it.
    if (trnList) engine::Tweens::Kill(*trnList);
}

void Slide::Move() {
    // Measured from the start position, so errors do not add up: with dis 5 and index 2 the strip
    // goes to 15 left of pos.
    engine::Vec3 to = pos - engine::Vec3{dis * static_cast<float>(index + 1), 0, 0};
    engine::Tweens::Move(*trnList, to, kSlideSeconds).SetDelay(kRestSeconds).OnComplete([this] {
        MoveDone();
    });
}

void Slide::MoveDone() {
    index += 1;
    // With count 3, reaching index 3 means the repeated first page is showing.
    if (index >= count) {
        index = 0;
        trnList->SetPosition(pos);
    }
    RefreshDots();
    Move();
}

void Slide::RefreshDots() {
    if (!trnDot) return;
    for (int i = 0; i < trnDot->childCount(); ++i)
        if (auto* img = trnDot->child(i).GetComponent<engine::UiImage>())
            img->SetSprite(spriteDots[i == index ? 1 : 0]);
}

}  // namespace game
