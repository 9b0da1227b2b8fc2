/*
 * Requests, shows and reloads the ads of two networks and passes their outcome back to the
 * component that asked. A show call stores the callback and its owner, tries the primary network
 * and then the secondary; the network's handler later logs the event, requests the next ad and
 * starts a completion sequence, which waits a frame and then hands over the stored callback once.
 * There is one callback slot for interstitials and one for rewarded videos, so a new request
 * replaces an unanswered one of its kind.
 */
#include "game/ads/ManagerAds.h"

#include "engine/flow/Sequence.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/PrefStore.h"
#include "game/ads/AdOverlay.h"
#include "game/core/HDebug.h"

namespace game {

namespace {
constexpr const char* kVideoPlacement = "video";
constexpr const char* kRewardedPlacement = "rewardedVideo";
}  // namespace

void ManagerAds::OnCreate() {
    if (!Ins) {
        Ins.Set(this);
        // Only a root node is marked to survive a scene change; under a parent the flag is left
        // alone.
        if (!node().parent()) node().keepOnLoad = true;
    } else if (Ins != this) {
        node().Destroy();
    }
}

// The ads go before the overlay they are drawn on.
void ManagerAds::OnDestroy() {
    Ins.Clear(this);
    bannerView.reset();
    interstitial.reset();
    // A plain pointer to an object the primary network owns, so it is cleared before that network
    // is released.
    rewardBasedVideo = nullptr;
    primary.reset();
    secondary.reset();
}

void ManagerAds::OnFirstFrame() {
    if (primary) {
        // The primary network has one rewarded video object for its whole life, so its handlers
        // are set once, ahead of the first request. Banners and interstitials are created per
        // request and get theirs each time.
        rewardBasedVideo = &primary->RewardedVideo();
        rewardBasedVideo->onLoaded = [this] { RewardBasedVideo_OnAdLoaded(); };
        rewardBasedVideo->onFailedToLoad = [this] { HandleRewardBasedVideoFailedToLoad(); };
        rewardBasedVideo->onRewarded = [this] { HandleRewardBasedVideoRewarded(); };
        rewardBasedVideo->onClosed = [this] { HandleRewardBasedVideoClosed(); };
    }
    RequestRewardBasedVideo();
    // With no banner view yet, this only starts a load; BannerLoadSucces then keeps the banner
    // hidden.
    if (isStartBanner) ShowBanner();
    RequestInterstitial();
    if (secondary && secondary->IsSupported()) secondary->Initialize(ID_CLIPNET);
}

bool ManagerAds::CanShowAds() const {
    // A missing preference counts as 0, so ads are allowed by default. Banners and interstitials
    // ask this before showing; ShowRewardedVideo does not, so rewarded videos stay available after
    // RemoveAds.
    return engine::Prefs::GetInt(REMOVE_ADS, 0) == 0;
}

void ManagerAds::RemoveAds() {
    engine::Prefs::SetInt(REMOVE_ADS, 1);
    HideBanner();
}

// ---- banner
// ----------------------------------------------------------------------------------------------------

void ManagerAds::ShowBanner() {
    if (!CanShowAds()) return;
    bannerLoaded = false;
    if (bannerView) {
        bannerLoaded = true;
        bannerView->Show();
    } else {
        RequestBanner();
    }
}

void ManagerAds::HideBanner() {
    if (!bannerView) return;
    // A loaded banner is only hidden, so a later ShowBanner can bring it back without another
    // load.
    if (bannerLoaded)
        bannerView->Hide();
    else
        bannerView->Destroy();
}

void ManagerAds::RequestBanner() {
    if (bannerView) bannerView->Destroy();
    bannerView.reset();
    if (!primary) return;
    bannerView = primary->CreateBanner(ID_BANNER);
    bannerView->onLoaded = [this] { BannerLoadSucces(); };
    bannerView->onFailedToLoad = [this] { BannerLoadFailed(); };
    bannerView->Load(AdRequest{});
}

// A freshly loaded banner stays hidden until the next ShowBanner.
void ManagerAds::BannerLoadSucces() {
    AdEvent("ad_banner_loaded");
    // Must be set before HideBanner, which would otherwise destroy the banner that has just
    // loaded.
    bannerLoaded = true;
    HideBanner();
}

void ManagerAds::BannerLoadFailed() {
    AdEvent("ad_banner_failed");
    bannerLoaded = false;
}

// ---- interstitial
// ----------------------------------------------------------------------------------------------

void ManagerAds::RequestInterstitial() {
    // HandleInterstitialClosed comes through here, so the old ad may be destroyed while its own
    // onClosed handler is still running.
    if (interstitial) interstitial->Destroy();
    interstitial.reset();
    if (!primary) return;
    interstitial = primary->CreateInterstitial(ID_FULL);
    // A failed load is not retried until the next request.
    interstitial->onLoaded = [this] { AdEvent("ad_interstitial_loaded"); };
    interstitial->onFailedToLoad = [this] { AdEvent("ad_interstitial_failed"); };
    interstitial->onLeavingApplication = [] {};
    interstitial->onClosed = [this] { HandleInterstitialClosed(); };
    interstitial->Load(AdRequest{});
}

void ManagerAds::ShowInterstitial(engine::Component& owner, std::function<void()> callback) {
    OnInterstitialClosed = callback;
    interstitialOwner = owner;
    if (engine::Platform::IsEditor()) {
        // In the editor the callback runs inside this call, before ShowInterstitial returns, so
        // callers must not count on the usual delay of a frame.
        if (callback) callback();
        return;
    }
    // The primary interstitial comes first, then the secondary video. With ads removed or nothing
    // ready, control falls through to the completion below, so a caller that waits for the
    // callback still moves on.
    if (CanShowAds()) {
        if (interstitial && interstitial->IsLoaded()) {
            AdEvent("ad_interstitial_shown");
            interstitial->Show();
            return;
        }
        if (secondary && secondary->IsReady(kVideoPlacement)) {
            AdEvent("ad_secondary_video_shown");
            secondary->Show(kVideoPlacement, [this](ShowResult r) { HandleShowFullResult(r); });
            return;
        }
    }
    InterstitialCompletion();
}

void ManagerAds::HandleInterstitialClosed() {
    AdEvent("ad_interstitial_closed");
    // An interstitial shows once, so its successor is requested before the caller is answered.
    RequestInterstitial();
    InterstitialCompletion();
}

void ManagerAds::HandleShowFullResult(ShowResult result) {
    AdEvent(result == ShowResult::Finished  ? "ad_secondary_video_finished"
            : result == ShowResult::Skipped ? "ad_secondary_video_skipped"
                                            : "ad_secondary_video_failed");
    // The secondary video was used because the primary had no interstitial loaded, so the primary
    // gets a fresh request here.
    RequestInterstitial();
    // The callback takes no result: a skipped or failed video lets the caller continue just as a
    // finished one does.
    InterstitialCompletion();
}

void ManagerAds::InterstitialCompletion() {
    StartSequence(InterstitialCompletionAfterAFrame());
}

engine::Sequence ManagerAds::InterstitialCompletionAfterAFrame() {
    // The wait lets the network's handler return before the caller's code runs.
    co_await engine::NextFrame();
    if (OnInterstitialClosed) {
        // Cleared before it runs, so a caller that asks again at once keeps its new request.
        auto callback = std::move(OnInterstitialClosed);
        // A moved-from std::function is in an unspecified state, so it is emptied explicitly;
        // otherwise a later completion might find it set.
        OnInterstitialClosed = nullptr;
        if (interstitialOwner) callback();
    }
}

// ---- rewarded video
// --------------------------------------------------------------------------------------------

void ManagerAds::RequestRewardBasedVideo() {
    if (!rewardBasedVideo) return;
    AdRequest request;
    request.extras = {{"npa", "1"}, {"is_designed_for_families", "false"}};
    request.childDirected = false;
    rewardBasedVideo->Load(request, ID_REWARD);
}

void ManagerAds::RewardBasedVideo_OnAdLoaded() {
    AdEvent("ad_rewarded_loaded");
    // Only a successful load resets the count. Once the retries are used up, a later request that
    // fails gets no retry of its own.
    currentRetryRewardedVideo = 0;
}

// Retried at once up to maxRetryCount times in a row; after that the next request comes when a rewarded video
// is next shown or closed.
void ManagerAds::HandleRewardBasedVideoFailedToLoad() {
    AdEvent("ad_rewarded_failed");
    // With maxRetryCount at 10, the first failure and ten failed retries make eleven failed loads
    // in a row before this stops asking.
    if (currentRetryRewardedVideo < maxRetryCount) {
        ++currentRetryRewardedVideo;
        RequestRewardBasedVideo();
    }
}

void ManagerAds::ShowRewardedVideo(engine::Component& owner, std::function<void(bool)> callback) {
    // True means that no reward has been reported for this request yet. The primary's reward
    // handler clears it, and its close handler reads it to tell an abandoned video from a paid
    // one.
    triggerCompleteMethod = true;
    OnCompleteMethod = callback;
    completeOwner = owner;
    if (engine::Platform::IsEditor()) {
        if (callback) callback(true);
        return;
    }
    if (rewardBasedVideo && rewardBasedVideo->IsLoaded()) {
        AdEvent("ad_rewarded_shown");
        rewardBasedVideo->Show();
    } else if (secondary) {
        AdEvent("ad_secondary_rewarded_shown");
        // Readiness is not checked first: the secondary network reports Failed through the same
        // callback when it has nothing to show.
        secondary->Show(kRewardedPlacement, [this](ShowResult r) { HandleShowResult(r); });
    }
}

void ManagerAds::HandleRewardBasedVideoRewarded() {
    AdEvent("ad_rewarded_rewarded");
    // Cleared so that the close that follows does not also send false for a video that has paid.
    triggerCompleteMethod = false;
    RequestRewardBasedVideo();
    RewardedCompletion(true);
}

void ManagerAds::HandleRewardBasedVideoClosed() {
    AdEvent("ad_rewarded_closed");
    RequestRewardBasedVideo();
    // Still set when the player closes the video before its reward, and that is the only case
    // answered with false here.
    if (triggerCompleteMethod) RewardedCompletion(false);
}

// A secondary video that could not be shown leaves the caller without an answer.
void ManagerAds::HandleShowResult(ShowResult result) {
    // The primary had no video loaded when the secondary was chosen, so it is asked again whatever
    // the result.
    RequestRewardBasedVideo();
    switch (result) {
        case ShowResult::Failed:
            AdEvent("ad_secondary_rewarded_failed");
            break;
        case ShowResult::Skipped:
            AdEvent("ad_secondary_rewarded_skipped");
            RewardedCompletion(false);
            break;
        case ShowResult::Finished:
            AdEvent("ad_secondary_rewarded_finished");
            RewardedCompletion(true);
            break;
    }
}

void ManagerAds::RewardedCompletion(bool rewarded) {
    StartSequence(RewardedCompletionAfterAFrame(rewarded));
}

// Only the first completion after a request reaches the caller, and only while the caller is there: it clears
// the callback.
engine::Sequence ManagerAds::RewardedCompletionAfterAFrame(bool rewarded) {
    co_await engine::NextFrame();
    if (OnCompleteMethod) {
        auto callback = std::move(OnCompleteMethod);
        OnCompleteMethod = nullptr;
        if (completeOwner) callback(rewarded);
    }
}

bool ManagerAds::IsRewardVideoAvailable() const {
    // Speaks for the primary network alone; ShowRewardedVideo may still turn to the secondary when
    // this is false.
    return rewardBasedVideo && rewardBasedVideo->IsLoaded();
}

// ---- store links and analytics
// ---------------------------------------------------------------------------------

void ManagerAds::RateApp() {
    engine::Platform::OpenURL(std::string(URL_RATE) + engine::Platform::PackageId());
}

void ManagerAds::MoreGame() {
    engine::Platform::OpenURL(std::string(URL_MORE) + ID_MORE);
}

void ManagerAds::ShareApp() {
    // Does nothing on platforms that are not mobile.
    if (engine::Platform::IsMobile())
        engine::Platform::Share("", "text/plain", std::string(URL_RATE) + engine::Platform::PackageId());
}

void ManagerAds::LogEvent(const std::string& name) {
    if (analytics) analytics->LogEvent(name);
}

void ManagerAds::AdEvent(const std::string& name) {
    LogEvent(name);
    HDebug::Log(name);
}

// ---- what shows
// ------------------------------------------------------------------------------------------------

bool ManagerAds::BannerShown() const {
    return overlay && overlay->BannerShown();
}

std::optional<float> ManagerAds::BannerTop() const {
    return overlay ? overlay->BannerTop() : std::nullopt;
}

bool ManagerAds::InterstitialLoaded() const {
    return interstitial && interstitial->IsLoaded();
}

std::string ManagerAds::Showing() const {
    // A card that is not rewarded counts as "interstitial", so the secondary network's plain video
    // is reported that way too.
    if (overlay && overlay->CardShown()) return overlay->CardRewarded() ? "rewarded" : "interstitial";
    return BannerShown() ? "banner" : "none";
}

}  // namespace game
