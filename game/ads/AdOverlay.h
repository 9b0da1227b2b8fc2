#pragma once
// Where the test ad networks show their ads, drawn by the game above everything and labelled as test ads:
// the banner is a strip along the bottom; an interstitial or a video is a full-screen card with a close
// button (working once its countdown is over) and, for a video, a progress bar. While a card shows, the game
// beneath is frozen and takes no input. It also keeps the networks' clock: their answers come after delays in
// real time, from the frame loop.
#include <functional>
#include <optional>
#include <string>

#include "engine/core/Node.h"
#include "engine/flow/Sequence.h"
#include "engine/ui/Ui.h"

namespace game {

// One full-screen test ad.
struct AdCard {
    std::string format;   // "Interstitial", "Rewarded video", "Video"
    std::string network;  // which test network serves it
    std::string unit;     // the ad unit or placement
    bool rewarded = false;
    float closeAfter = 0;  // real seconds before the close button works
    float duration = 0;    // length of the video in real seconds; 0 for a still ad
};

class AdOverlay : public engine::Behaviour<AdOverlay> {
  public:
    // Built with the scene
    engine::Handle<engine::Node> banner;  // the strip
    engine::Handle<engine::UiText> bannerText;
    engine::Handle<engine::Node> card;  // the full-screen card, the modal root while it shows
    engine::Handle<engine::UiText> cardFormat;
    engine::Handle<engine::UiText> cardDetail;
    engine::Handle<engine::UiText> cardCountdown;
    engine::Handle<engine::Node> progress;  // the bar behind the fill; hidden for a still ad
    engine::Handle<engine::UiImage> progressFill;
    engine::Handle<engine::UiButton> btnClose;  // "AdClose"

    // `owner` is the ad that shows it; an owner that goes away calls Forget.
    void ShowBanner(const void* owner, const std::string& text);
    void HideBanner(const void* owner);
    bool BannerShown() const;
    // The world y of the banner's upper edge while it shows; what lies below it is the ad's.
    std::optional<float> BannerTop() const;

    // Shows a card; `onEnded` when a video has played to its end, `onClosed(ended)` when the player closes
    // it.
    void ShowCard(const void* owner, const AdCard& ad, std::function<void()> onEnded,
                  std::function<void(bool ended)> onClosed);
    bool CardShown() const;
    bool CardRewarded() const { return CardShown() && ad_.rewarded; }
    // A video card that has played to its end (closing it now keeps the reward).
    bool CardEnded() const { return CardShown() && ended_; }
    // The close button's press.
    void ClickClose();
    // The owner's callbacks are dropped; its banner goes, a card of its own stays for the player to close.
    void Forget(const void* owner);

    // Runs `fn` after `realSeconds` (on a later frame even for 0); stopping the handle cancels it.
    engine::SequenceHandle After(float realSeconds, std::function<void()> fn);

  protected:
    void OnFrame() override;
    void OnDeactivate() override;
    void OnDestroy() override;

  private:
    void Refresh();
    const void* bannerOwner_ = nullptr;
    const void* cardOwner_ = nullptr;
    AdCard ad_;
    float elapsed_ = 0;
    bool ended_ = false;
    std::function<void()> onEnded_;
    std::function<void(bool)> onClosed_;
};

}  // namespace game
