/*
 * Puts an ad banner and a full-screen ad card on screen and reports back to whoever asked for
 * them. ShowCard stores the ad and its callbacks and opens the card as the modal; OnFrame then
 * advances the elapsed time, fires the ended callback and redraws through Refresh, until
 * ClickClose hands the result to the closed callback. Banner and card each remember an owner, so
 * an owner that goes away can withdraw its own callbacks with Forget.
 */
#include "game/ads/AdOverlay.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/Time.h"
#include "engine/ui/Modal.h"

namespace game {

namespace {

// Waits a frame even for zero seconds, so fn never runs inside the call that scheduled it.
engine::Sequence Deliver(float seconds, std::function<void()> fn) {
    co_await engine::NextFrame();
    if (seconds > 0) co_await engine::WaitReal(seconds);
    fn();
}

// Rounds up, so 2.2 shows as 3; the small slack keeps 3.00005 from showing as 4.
std::string WholeSeconds(float s) {
    return std::to_string(static_cast<int>(std::ceil(std::max(0.0f, s) - 1e-4f)));
}

}  // namespace

engine::SequenceHandle AdOverlay::After(float realSeconds, std::function<void()> fn) {
    return StartSequence(Deliver(realSeconds, std::move(fn)));
}

void AdOverlay::ShowBanner(const void* owner, const std::string& text) {
    bannerOwner_ = owner;
    if (bannerText) bannerText->SetText(text);
    if (banner) banner->SetActive(true);
}

void AdOverlay::HideBanner(const void* owner) {
    // A late hide from an earlier owner must not take down the banner a newer one has put up.
    if (owner != bannerOwner_) return;
    bannerOwner_ = nullptr;
    if (banner) banner->SetActive(false);
}

bool AdOverlay::BannerShown() const {
    return banner && banner->activeInHierarchy();
}

std::optional<float> AdOverlay::BannerTop() const {
    if (!BannerShown()) return std::nullopt;
    const auto* rect = banner->GetComponent<engine::UiRect>();
    if (!rect) return std::nullopt;
    return banner->TransformPoint({0, rect->Max().y, 0}).y;
}

void AdOverlay::ShowCard(const void* owner, const AdCard& ad, std::function<void()> onEnded,
                         std::function<void(bool)> onClosed) {
    cardOwner_ = owner;
    ad_ = ad;
    elapsed_ = 0;
    ended_ = false;
    onEnded_ = std::move(onEnded);
    onClosed_ = std::move(onClosed);
    if (cardFormat) cardFormat->SetText(ad.format);
    if (cardDetail) cardDetail->SetText(ad.network + "\n" + ad.unit);
    if (progress) progress->SetActive(ad.duration > 0);
    if (card) {
        card->SetActive(true);
        engine::Modal::Open(*card);
    }
    Refresh();
}

bool AdOverlay::CardShown() const {
    return card && card->activeInHierarchy();
}

void AdOverlay::ClickClose() {
    if (!CardShown() || (btnClose && !btnClose->interactable)) return;
    const bool ended = ended_;
    // The callbacks are moved out and the card closed before the call, so the handler can show
    // another card without it being wiped here.
    auto closed = std::move(onClosed_);
    onEnded_ = nullptr;
    onClosed_ = nullptr;
    cardOwner_ = nullptr;
    engine::Modal::Close(*card);
    card->SetActive(false);
    if (closed) closed(ended);
}

void AdOverlay::Forget(const void* owner) {
    // Null also marks a card or banner without an owner, so it must not match.
    if (!owner) return;
    if (owner == cardOwner_) {
        onEnded_ = nullptr;
        onClosed_ = nullptr;
        cardOwner_ = nullptr;
    }
    HideBanner(owner);
}

// The countdowns run on real time: the game's clock stands still under the card.
void AdOverlay::OnFrame() {
    if (!CardShown()) return;
    elapsed_ += engine::Time::UnscaledDeltaTime();
    if (ad_.duration > 0 && !ended_ && elapsed_ >= ad_.duration - 1e-4f) {
        ended_ = true;
        // Calls a copy, since the handler may replace or clear onEnded_ through ShowCard or Forget
        // while it runs.
        if (auto ended = onEnded_) ended();
    }
    Refresh();
}

// For a rewarded ad of 30 s closable after 5, at 2.5 s the line reads "Reward in 28 s   Close in 3
// s".
void AdOverlay::Refresh() {
    const bool closable = elapsed_ >= ad_.closeAfter - 1e-4f;
    if (btnClose) btnClose->interactable = closable;
    if (progressFill && ad_.duration > 0) progressFill->fillAmount = std::min(1.0f, elapsed_ / ad_.duration);
    if (!cardCountdown) return;
    std::string line;
    if (ad_.duration > 0 && !ended_)
        line =
            (ad_.rewarded ? "Reward in " : "Video ends in ") + WholeSeconds(ad_.duration - elapsed_) + " s";
    else if (ad_.duration > 0)
        line = ad_.rewarded ? "Reward earned: close the ad" : "Video finished";
    if (!closable)
        line +=
            (line.empty() ? "" : "   ") + std::string("Close in ") + WholeSeconds(ad_.closeAfter - elapsed_);
    else if (ad_.duration > 0 && !ended_ && ad_.rewarded)
        line += "   (closing now: no reward)";
    else if (ad_.duration <= 0)
        line = "You can close the ad";
    cardCountdown->SetText(line);
}

// A card must never outlive its overlay as the modal: the game would stay frozen.
void AdOverlay::OnDeactivate() {
    if (card) engine::Modal::Close(*card);
}

void AdOverlay::OnDestroy() {
    if (card) engine::Modal::Close(*card);
}

}  // namespace game
