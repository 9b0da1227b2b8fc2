// The advertising manager's rules over a scripted network: the ad-free flag, the banner that stays hidden
// until asked again, bounded rewarded retries, one answer per request, the secondary network as fallback,
// the desktop editor's answers, and callers that are gone before their answer.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/app/FrameLoop.h"
#include "engine/core/Resets.h"
#include "engine/core/Scene.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/PrefStore.h"
#include "game/ads/ManagerAds.h"
#include "tests/ReadableNames.h"
#include "tests/game/ads/FakeAdNetwork.h"

namespace game {
namespace {

using testing::FakePrimary;
using testing::FakeSecondary;

// Keeps the event names in the order they arrive, so a test can compare the whole list.
struct RecordingLogger : AnalyticsLogger {
    std::vector<std::string> events;
    void LogEvent(const std::string& name) override { events.push_back(name); }
};

// The component that asks for an ad, as a panel or the session does.
struct Caller : engine::Behaviour<Caller> {};

// Builds only the manager and a caller in an empty scene, without the rest of the game, so that
// nothing but the test asks for ads or reports on them.
class Ads : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Resets::All();
        // Preferences live in memory, so a RemoveAds flag set by one test does not reach the next.
        engine::Prefs::OpenInMemory();
        engine::Platform::Reset();
        engine::Platform::SetHeadless(true);
        scene_ = std::make_unique<engine::Scene>();
    }
    void TearDown() override {
        // The scene goes first, so that its components are destroyed before the static state
        // around them is reset.
        scene_.reset();
        engine::Platform::Reset();
        engine::Resets::All();
    }
    // The manager with the fake networks, through its first frame.
    ManagerAds& Start(bool withSecondary = true) {
        // The networks are assigned after AddComponent returns, so the first requests can only
        // reach them during the frame run below. Ids, networks and logger must therefore all be
        // set before that frame. A test that needs the editor flag or a stored preference from the
        // beginning sets it before calling Start.
        engine::Node& n = scene_->CreateRoot("ManagerAds");
        ManagerAds& ads = n.AddComponent<ManagerAds>();
        ads.ID_REWARD = "reward-unit";
        ads.ID_CLIPNET = "game-id";
        ads.primary = primary_;
        if (withSecondary) ads.secondary = secondary_;
        ads.analytics = logger_;
        Frames(1);
        return ads;
    }
    void Frames(int n) { engine::FrameLoop::RunFrames(n); }
    Caller& caller() {
        // Made on first use and then reused, so repeated requests in one test come from the same
        // component.
        if (!caller_) caller_ = &scene_->CreateRoot("Caller").AddComponent<Caller>();
        return *caller_;
    }
    // The caller goes now, as its screen or its scene would; the next caller() is a new one.
    void DestroyCaller() {
        // Needs an earlier caller() call, as the pointer is used unchecked. ProcessDestroys
        // carries the removal out without running a frame, which lets a test remove the caller
        // between an ad's report and the answer one frame later. The pointer is cleared because it
        // would dangle.
        caller_->node().Destroy();
        scene_->ProcessDestroys();
        caller_ = nullptr;
    }

    // Shared with the manager: the test reads and drives the very objects that the manager calls.
    std::shared_ptr<FakePrimary> primary_ = std::make_shared<FakePrimary>();
    std::shared_ptr<FakeSecondary> secondary_ = std::make_shared<FakeSecondary>();
    std::shared_ptr<RecordingLogger> logger_ = std::make_shared<RecordingLogger>();
    std::unique_ptr<engine::Scene> scene_;
    Caller* caller_ = nullptr;
};

TEST_F(Ads, StartingRequestsTheRewardedVideoAndAnInterstitialAndInitialisesTheSecondaryNetwork) {
    ManagerAds& ads = Start();
    EXPECT_EQ(primary_->rewarded.loads, 1);
    EXPECT_EQ(primary_->rewarded.lastUnit, "reward-unit");
    // at() throws when the key is absent, so a missing extra fails the test just as a wrong value
    // does.
    EXPECT_EQ(primary_->rewarded.lastRequest.extras.at("npa"), "1");
    EXPECT_EQ(primary_->rewarded.lastRequest.extras.at("is_designed_for_families"), "false");
    EXPECT_FALSE(primary_->rewarded.lastRequest.childDirected);
    ASSERT_EQ(primary_->interstitials.size(), 1u);
    EXPECT_EQ(primary_->interstitial().loads, 1);
    EXPECT_TRUE(primary_->banners.empty());  // isStartBanner is off
    EXPECT_EQ(secondary_->gameId, "game-id");
    EXPECT_FALSE(ads.IsRewardVideoAvailable());
    // Only the flag changes here and no onLoaded is sent, so availability has to be asked of the
    // network each time and not remembered from an event.
    primary_->rewarded.loaded = true;
    EXPECT_TRUE(ads.IsRewardVideoAvailable());
}

// ---- interstitials
// ---------------------------------------------------------------------------------------------

struct InterstitialCase {
    const char* name;
    bool editor, removeAds, primaryLoaded, secondaryReady;
    // The number of shows expected on each network, not an input.
    int primaryShows, secondaryShows;
    bool calledAtOnce;  // else one frame after the ad is over (at once when none shows)
};
// GoogleTest finds this by argument-dependent lookup and prints the row's name in messages instead
// of its raw bytes.
void PrintTo(const InterstitialCase& c, std::ostream* os) {
    *os << c.name;
}

class InterstitialRoute : public Ads, public ::testing::WithParamInterface<InterstitialCase> {};

// Each row sets up the state, asks once, and then ends the ad by hand if one shows. For
// PrimaryLoaded: one primary show, three frames with no call, onClosed raises the interstitials
// made from 1 to 2, and the next frame brings calls to 1.
TEST_P(InterstitialRoute, ShowsTheRightAdAndCallsBackOnce) {
    const InterstitialCase& c = GetParam();
    engine::Platform::SetEditor(c.editor);
    if (c.removeAds) engine::Prefs::SetInt("RemoveAds", 1);
    ManagerAds& ads = Start();
    // interstitial() takes the last one made, so this relies on Start having requested one in
    // every row, the editor and ad-free rows included.
    primary_->interstitial().loaded = c.primaryLoaded;
    if (c.secondaryReady) secondary_->ready = {"video"};

    int calls = 0;
    ads.ShowInterstitial(caller(), [&] { ++calls; });
    EXPECT_EQ(primary_->interstitial().shows, c.primaryShows);
    EXPECT_EQ(static_cast<int>(secondary_->shows.size()), c.secondaryShows);
    EXPECT_EQ(calls, c.calledAtOnce ? 1 : 0);
    if (c.primaryShows) {
        Frames(3);
        EXPECT_EQ(calls, 0) << "the caller waits while the ad shows";
        primary_->interstitial().onClosed();
        EXPECT_EQ(primary_->interstitials.size(), 2u) << "a closed interstitial is replaced by a new request";
    }
    if (c.secondaryShows) {
        EXPECT_EQ(secondary_->shows[0].first, "video");
        // The secondary's result also makes the manager request a new primary interstitial, hence
        // two made.
        secondary_->shows[0].second(ShowResult::Skipped);
        EXPECT_EQ(primary_->interstitials.size(), 2u);
    }
    // AdFree and NothingReady show no ad at all, yet their caller too is answered in the next
    // frame and not inside ShowInterstitial.
    if (!c.calledAtOnce) {
        EXPECT_EQ(calls, 0) << "one frame later, not at once";
    }
    Frames(1);
    EXPECT_EQ(calls, 1);
    // Further frames would reveal a callback that is delivered twice.
    Frames(5);
    EXPECT_EQ(calls, 1);
}

// Editor and AdFree have both networks ready, so their zero shows come from the flag and not from
// a lack of ads. PrimaryLoaded and SecondaryStandsIn differ only in primaryLoaded, which shows
// that the primary network is preferred when both could show.
INSTANTIATE_TEST_SUITE_P(
    Routes, InterstitialRoute,
    ::testing::Values(InterstitialCase{"Editor", true, false, true, true, 0, 0, true},
                      InterstitialCase{"AdFree", false, true, true, true, 0, 0, false},
                      InterstitialCase{"PrimaryLoaded", false, false, true, true, 1, 0, false},
                      InterstitialCase{"SecondaryStandsIn", false, false, false, true, 0, 1, false},
                      InterstitialCase{"NothingReady", false, false, false, false, 0, 0, false}),
    testing_names::ByName());

TEST_F(Ads, EverySecondaryResultLetsTheInterstitialCallerGoOn) {
    ManagerAds& ads = Start();
    // The primary interstitial is never marked loaded, so all three requests go to the secondary
    // network.
    secondary_->ready = {"video"};
    for (ShowResult r : {ShowResult::Failed, ShowResult::Skipped, ShowResult::Finished}) {
        int calls = 0;
        ads.ShowInterstitial(caller(), [&] { ++calls; });
        ASSERT_FALSE(secondary_->shows.empty());
        secondary_->shows.back().second(r);
        Frames(2);
        EXPECT_EQ(calls, 1) << static_cast<int>(r);
    }
}

// Only one caller is kept waiting: the second request drops the first callback, and the single
// close answers the second alone.
TEST_F(Ads, ANewInterstitialRequestReplacesThePendingCaller) {
    ManagerAds& ads = Start();
    primary_->interstitial().loaded = true;
    int first = 0, second = 0;
    ads.ShowInterstitial(caller(), [&] { ++first; });
    ads.ShowInterstitial(caller(), [&] { ++second; });
    primary_->interstitial().onClosed();
    Frames(2);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

// ---- banner
// ----------------------------------------------------------------------------------------------------

TEST_F(Ads, TheFirstBannerOnlyRequestsOnceLoadedItHidesAndTheSecondShowsIt) {
    ManagerAds& ads = Start();
    ads.ShowBanner();
    ASSERT_EQ(primary_->banners.size(), 1u);
    EXPECT_EQ(primary_->banner().loads, 1);
    EXPECT_FALSE(primary_->banner().shown);
    EXPECT_FALSE(ads.bannerLoaded);
    // bannerLoaded follows the network's report and not the request, so it stays false until the
    // test sends this.
    primary_->banner().onLoaded();
    EXPECT_TRUE(ads.bannerLoaded);
    EXPECT_FALSE(primary_->banner().shown);
    ads.ShowBanner();
    // Still one banner: the second call shows the one already loaded instead of requesting
    // another.
    EXPECT_EQ(primary_->banners.size(), 1u);
    EXPECT_TRUE(primary_->banner().shown);
    EXPECT_FALSE(primary_->banner().destroyed);
}

TEST_F(Ads, AdFreeShowsNoBannerAndRemoveAdsTakesTheShownOneDown) {
    ManagerAds& ads = Start();
    ads.ShowBanner();
    primary_->banner().onLoaded();
    ads.ShowBanner();
    ASSERT_TRUE(primary_->banner().shown);
    ads.RemoveAds();
    EXPECT_EQ(engine::Prefs::GetInt("RemoveAds"), 1);
    EXPECT_FALSE(ads.CanShowAds());
    EXPECT_FALSE(primary_->banner().shown);
    ads.ShowBanner();
    EXPECT_FALSE(primary_->banner().shown);
    // A destroyed fake ignores Show, so the check on `shown` alone would miss a newly requested
    // banner; the count catches it.
    EXPECT_EQ(primary_->banners.size(), 1u);
}

TEST_F(Ads, ABannerThatFailedToLoadIsNotLoaded) {
    ManagerAds& ads = Start();
    ads.ShowBanner();
    primary_->banner().onFailedToLoad();
    EXPECT_FALSE(ads.bannerLoaded);
}

// ---- rewarded videos
// -------------------------------------------------------------------------------------------

TEST_F(Ads, TenFailedLoadsAreRetriedAtOnceAndTheEleventhIsNot) {
    // Start makes the first load, so after i failures there have been 1 + i. The tenth brings
    // loads to 11 and the retry count to 10; the eleventh changes neither.
    ManagerAds& ads = Start();
    for (int i = 1; i <= 10; ++i) {
        primary_->rewarded.onFailedToLoad();
        EXPECT_EQ(primary_->rewarded.loads, 1 + i);
        EXPECT_EQ(ads.currentRetryRewardedVideo, i);
    }
    primary_->rewarded.onFailedToLoad();
    EXPECT_EQ(primary_->rewarded.loads, 11);
    EXPECT_EQ(ads.currentRetryRewardedVideo, 10);
    // A load that fills starts the count again.
    primary_->rewarded.onLoaded();
    EXPECT_EQ(ads.currentRetryRewardedVideo, 0);
}

// One report from a network, sent by the test in the order a row lists them.
enum class Step { Rewarded, Closed, SecondaryFailed, SecondarySkipped, SecondaryFinished };

struct RewardCase {
    const char* name;
    bool editor, primaryLoaded;
    std::vector<Step> steps;
    std::vector<bool> answers;  // what the caller hears, in order
};
void PrintTo(const RewardCase& c, std::ostream* os) {
    *os << c.name;
}

class RewardOutcome : public Ads, public ::testing::WithParamInterface<RewardCase> {};

// Sends a row's reports back to back with no frame between them, then lets frames run and compares
// everything the caller heard. Closed alone answers false; Rewarded followed by Closed gives a
// single true.
TEST_P(RewardOutcome, TheCallerHearsOnce) {
    const RewardCase& c = GetParam();
    engine::Platform::SetEditor(c.editor);
    ManagerAds& ads = Start();
    primary_->rewarded.loaded = c.primaryLoaded;
    std::vector<bool> heard;
    ads.ShowRewardedVideo(caller(), [&](bool r) { heard.push_back(r); });
    // The editor answers inside the call and touches no network, so there are no reports to send.
    if (c.editor) {
        EXPECT_EQ(heard, c.answers) << "at once";
        EXPECT_EQ(primary_->rewarded.shows, 0);
        return;
    }
    EXPECT_EQ(primary_->rewarded.shows, c.primaryLoaded ? 1 : 0);
    // The ready list is empty here and the secondary is still asked once: a rewarded request does
    // not depend on IsReady, whereas an interstitial with nothing ready shows nothing.
    EXPECT_EQ(secondary_->shows.size(), c.primaryLoaded ? 0u : 1u);
    // Taken after the show, so that only loads caused by the reports are counted.
    // WatchedThenClosed sends two reports and must add two loads; reports from the secondary
    // network also reload the primary video.
    const int loadsBefore = primary_->rewarded.loads;
    auto secondary = [&](ShowResult r) {
        ASSERT_EQ(secondary_->shows.back().first, "rewardedVideo");
        secondary_->shows.back().second(r);
    };
    for (Step s : c.steps) {
        switch (s) {
            case Step::Rewarded:
                primary_->rewarded.onRewarded();
                break;
            case Step::Closed:
                primary_->rewarded.onClosed();
                break;
            case Step::SecondaryFailed:
                secondary(ShowResult::Failed);
                break;
            case Step::SecondarySkipped:
                secondary(ShowResult::Skipped);
                break;
            case Step::SecondaryFinished:
                secondary(ShowResult::Finished);
                break;
        }
        EXPECT_TRUE(heard.empty()) << "answers come a frame after the report";
    }
    // More frames than the one an answer needs, so a second answer would be heard too.
    Frames(3);
    EXPECT_EQ(heard, c.answers);
    EXPECT_EQ(primary_->rewarded.loads, loadsBefore + static_cast<int>(c.steps.size()))
        << "every report asks for the next video";
}

// A skipped secondary video answers false, but a failed one gives an empty list: the caller's
// callback never runs.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, RewardOutcome,
    ::testing::Values(RewardCase{"WatchedThenClosed", false, true, {Step::Rewarded, Step::Closed}, {true}},
                      RewardCase{"ClosedEarly", false, true, {Step::Closed}, {false}},
                      RewardCase{"SecondaryFinished", false, false, {Step::SecondaryFinished}, {true}},
                      RewardCase{"SecondarySkipped", false, false, {Step::SecondarySkipped}, {false}},
                      RewardCase{"SecondaryFailedLeavesNoAnswer", false, false, {Step::SecondaryFailed}, {}},
                      RewardCase{"EditorPaysAtOnce", true, false, {}, {true}}),
    testing_names::ByName());

// ---- callers that are gone
// ------------------------------------------------------------------------------------

struct GoneCase {
    const char* name;
    bool rewarded, secondary;
    bool goneAfterReport;  // else gone while the ad still shows
};
void PrintTo(const GoneCase& c, std::ostream* os) {
    *os << c.name;
}

class CallerGone : public Ads, public ::testing::WithParamInterface<GoneCase> {};

// Removes the caller at one of two moments, checks that its callback stays silent, and then runs a
// second request to the end to show that the lost caller does not block the manager.
TEST_P(CallerGone, HearsNothingAndTheNextCallerIsAnswered) {
    const GoneCase& c = GetParam();
    ManagerAds& ads = Start();
    primary_->interstitial().loaded = !c.secondary;
    primary_->rewarded.loaded = !c.secondary;
    if (c.secondary) secondary_->ready = {"video", "rewardedVideo"};
    // `calls` refers to a counter in the test body, which outlives the request, so the callback
    // may still write to it frames after this lambda has returned.
    auto show = [&](int& calls) {
        if (c.rewarded)
            ads.ShowRewardedVideo(caller(), [&calls](bool) { ++calls; });
        else
            ads.ShowInterstitial(caller(), [&calls] { ++calls; });
    };
    auto finish = [&] {
        if (c.secondary) {
            ASSERT_FALSE(secondary_->shows.empty());
            secondary_->shows.back().second(ShowResult::Finished);
        } else if (c.rewarded) {
            // A video watched to its end sends both reports, the reward first.
            primary_->rewarded.onRewarded();
            primary_->rewarded.onClosed();
        } else {
            primary_->interstitial().onClosed();
        }
    };

    int gone = 0;
    show(gone);
    if (c.goneAfterReport) {
        // No frame runs between the report and the removal, so the caller disappears while its
        // answer is already due.
        finish();
        DestroyCaller();
    } else {
        Frames(2);
        DestroyCaller();
        Frames(2);
        finish();
    }
    Frames(3);
    EXPECT_EQ(gone, 0);

    primary_->interstitial().loaded = !c.secondary;  // the closed one was replaced by a new request
    int next = 0;
    // caller() makes a new component here, because DestroyCaller cleared the pointer.
    show(next);
    finish();
    Frames(2);
    EXPECT_EQ(next, 1);
    // Checked again, since the second ad's report could otherwise have set off the old callback as
    // well.
    EXPECT_EQ(gone, 0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, CallerGone,
                         ::testing::Values(GoneCase{"InterstitialWhileShowing", false, false, false},
                                           GoneCase{"InterstitialBeforeTheAnswer", false, false, true},
                                           GoneCase{"SecondaryVideoWhileShowing", false, true, false},
                                           GoneCase{"RewardedWhileShowing", true, false, false},
                                           GoneCase{"RewardedBeforeTheAnswer", true, false, true},
                                           GoneCase{"SecondaryRewardedWhileShowing", true, true, false}),
                         testing_names::ByName());

// Builds the manager by hand instead of through Start, leaving networks, logger and ids unset. The
// interstitial caller is still answered, and the banner request has no effect.
TEST_F(Ads, WithoutANetworkNothingShowsAndInterstitialCallersStillGoOn) {
    engine::Node& n = scene_->CreateRoot("ManagerAds");
    ManagerAds& ads = n.AddComponent<ManagerAds>();
    Frames(1);
    int calls = 0;
    ads.ShowInterstitial(caller(), [&] { ++calls; });
    ads.ShowBanner();
    Frames(2);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(ads.IsRewardVideoAvailable());
    EXPECT_EQ(ads.Showing(), "none");
}

TEST_F(Ads, AdEventsAndLogEventGoToTheAnalyticsLogger) {
    ManagerAds& ads = Start();
    primary_->rewarded.onLoaded();
    primary_->interstitial().onLoaded();
    ads.LogEvent("level_start");
    // The whole list is compared, so this also shows that starting the manager logs nothing.
    // Network events get names of the manager's own, while LogEvent passes its name on unchanged.
    EXPECT_EQ(logger_->events,
              (std::vector<std::string>{"ad_rewarded_loaded", "ad_interstitial_loaded", "level_start"}));
}

}  // namespace
}  // namespace game
