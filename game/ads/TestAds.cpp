/*
 * Wires two buttons to a rewarded video and an interstitial request and writes each stage of the
 * outcome into one text field; without a ManagerAds instance the start text just stays.
 */
#include "game/ads/TestAds.h"

#include "game/ads/ManagerAds.h"

namespace game {

void TestAds::OnFirstFrame() {
    if (showRewardBtn) showRewardBtn->AddListener([this] { ShowReward(); });
    if (showFullBtn) showFullBtn->AddListener([this] { ShowFull(); });
}

void TestAds::Say(const char* text) {
    if (desTxt) desTxt->SetText(text);
}

void TestAds::ShowReward() {
    Say("Start Show RW");
    if (!ManagerAds::Ins) return;
    ManagerAds::Ins->ShowRewardedVideo(
        *this, [this](bool rewarded) { Say(rewarded ? "Complete RW" : "Request RW Fail"); });
}

void TestAds::ShowFull() {
    Say("Start Show Full");
    if (!ManagerAds::Ins) return;
    ManagerAds::Ins->ShowInterstitial(*this, [this] { Say("Close Full"); });
}

}  // namespace game
