/*
 * Plays the part of two ad networks using the settings in AdsConfig, random draws and the overlay.
 * A load draws whether it fills and schedules its answer on the overlay's clock; the answer sets a
 * loaded or ready flag, showing uses the flag up, and the overlay's card callbacks report what the
 * player did. Primary ads load when told to, while secondary placements reload themselves once
 * Initialize has accepted the game id. Scheduled answers and card callbacks capture raw pointers,
 * so destructors stop the pending loads and call Forget on the overlay.
 */
#include "game/ads/TestAdNetwork.h"

#include <functional>
#include <utility>

#include "engine/flow/Sequence.h"
#include "game/ads/AdOverlay.h"

namespace game {
namespace {

using engine::SequenceHandle;
using engine::Sequencer;

// One load of a unit: draws whether it fills and schedules the answer, which never comes for a unit that
// times out. A request for an id the network does not know fails at once.
SequenceHandle StartLoad(TestAdContext& ctx, const AdUnitConfig& unit, bool knownUnit,
                         std::function<void(bool filled)> answer) {
    // At a rate of 0.25 a draw of 0.2 fills and 0.3 does not. The second test makes a rate of 1
    // fill whatever the draw. The draw comes before the id check, so each load uses up one random
    // value, even for an unknown id.
    const bool filled = ctx.random.Value() < unit.fillRate || unit.fillRate >= 1;
    if (!knownUnit) return ctx.overlay.After(0, [answer] { answer(false); });
    if (filled) return ctx.overlay.After(unit.loadDelay, [answer] { answer(true); });
    switch (unit.failure) {
        case AdFailure::NoFill:
            return ctx.overlay.After(unit.loadDelay, [answer] { answer(false); });
        case AdFailure::Error:
            return ctx.overlay.After(0, [answer] { answer(false); });
        case AdFailure::Timeout:
            break;
    }
    // A timed-out load has nothing scheduled, so its caller gets an empty handle and its flag
    // stays false until another load fills.
    return {};
}

AdCard Card(const AdNetworkConfig& network, const AdUnitConfig& unit, std::string format,
            std::string unitName, bool rewarded) {
    // Values are matched by position, so this order must follow the declaration order of AdCard's
    // fields.
    return AdCard{std::move(format), network.name,    std::move(unitName),
                  rewarded,          unit.closeAfter, unit.duration};
}

// By value: a handler may well destroy the ad whose member it is (the manager requests a new interstitial
// when the old one closes).
void Fire(std::function<void()> f) {
    if (f) f();
}

// ---- primary network
// ---------------------------------------------------------------------------------------------

// What each ad object of the primary network keeps: its network, its unit id and the load in flight.
struct UnitState {
    UnitState(const void* o, std::shared_ptr<TestAdContext> c, std::string id)
        : owner(o), ctx(std::move(c)), unitId(std::move(id)) {}
    ~UnitState() {
        // The pending answer captures this object, and the overlay's card callbacks capture the ad
        // that contains it; both must be cut off before the memory goes.
        Sequencer::Stop(load);
        ctx->overlay.Forget(owner);
    }
    // A new load replaces the one in flight; `answer(filled)` comes when the unit's delay is over.
    void Load(const AdUnitConfig& unit, std::function<void(bool)> answer) {
        Sequencer::Stop(load);
        loaded = false;
        // An empty id never counts as known, even if the configured id is empty too.
        load = StartLoad(*ctx, unit, !unitId.empty() && unitId == unit.unitId, [this, answer](bool filled) {
            // Set before the answer goes out, because a handler may start the next load at once,
            // as the manager's retry does. Writing the flag afterwards would overwrite the state
            // of that newer load.
            loaded = filled;
            answer(filled);
        });
    }
    // The ad's address, used to tell the overlay whose banner or card it is; it is not
    // dereferenced here.
    const void* owner;
    std::shared_ptr<TestAdContext> ctx;
    std::string unitId;
    SequenceHandle load;
    bool loaded = false;
};

class TestBanner final : public BannerAd {
  public:
    TestBanner(std::shared_ptr<TestAdContext> ctx, std::string unitId)
        : s_(this, std::move(ctx), std::move(unitId)) {}
    void Load(const AdRequest&) override {
        if (destroyed_) return;
        s_.Load(s_.ctx->config.primary.banner, [this](bool filled) {
            // If Show was called while the load was running, the strip appears here, before the
            // handler runs; the handler may then hide it again.
            Refresh();
            Fire(filled ? onLoaded : onFailedToLoad);
        });
        // Starting a load clears the loaded flag, so a strip already on screen is taken down until
        // the new answer arrives.
        Refresh();
    }
    void Show() override {
        wanted_ = true;
        Refresh();
    }
    void Hide() override {
        wanted_ = false;
        Refresh();
    }
    void Destroy() override {
        // Final: nothing resets this flag, so later calls to Load return at once and Show no
        // longer brings up the strip.
        destroyed_ = true;
        Sequencer::Stop(s_.load);
        Refresh();
    }

  private:
    void Refresh() {
        // The strip needs all three: a filled load, a wish to show it and an ad not yet destroyed.
        // Load, Show, Hide and Destroy each change one of these and then call Refresh, so they may
        // come in any order.
        if (s_.loaded && wanted_ && !destroyed_)
            s_.ctx->overlay.ShowBanner(this,
                                       "TEST AD  " + s_.ctx->config.primary.name + "  banner " + s_.unitId);
        else
            s_.ctx->overlay.HideBanner(this);
    }
    UnitState s_;
    bool wanted_ = false, destroyed_ = false;
};

class TestInterstitial final : public InterstitialAd {
  public:
    TestInterstitial(std::shared_ptr<TestAdContext> ctx, std::string unitId)
        : s_(this, std::move(ctx), std::move(unitId)) {}
    void Load(const AdRequest&) override {
        if (destroyed_) return;
        s_.Load(s_.ctx->config.primary.interstitial,
                [this](bool filled) { Fire(filled ? onLoaded : onFailedToLoad); });
    }
    bool IsLoaded() const override { return s_.loaded && !destroyed_; }
    void Show() override {
        if (!IsLoaded()) return;
        s_.loaded = false;  // an interstitial shows once
        const auto& net = s_.ctx->config.primary;
        // The end callback is null because an interstitial pays nothing; its close is reported
        // whether or not it ran to the end.
        s_.ctx->overlay.ShowCard(this, Card(net, net.interstitial, "Interstitial", s_.unitId, false), nullptr,
                                 [this](bool) { Fire(onClosed); });
    }
    void Destroy() override {
        destroyed_ = true;
        Sequencer::Stop(s_.load);
        // Drops the card's callbacks, so a card left open no longer reports its close to this ad.
        s_.ctx->overlay.Forget(this);
    }

  private:
    UnitState s_;
    bool destroyed_ = false;
};

class TestRewardedVideo final : public RewardedVideoAd {
  public:
    // Starts without a unit id; each Load supplies one, and the same object serves every request.
    explicit TestRewardedVideo(std::shared_ptr<TestAdContext> ctx) : s_(this, std::move(ctx), {}) {}
    void Load(const AdRequest&, const std::string& unitId) override {
        s_.unitId = unitId;
        s_.Load(s_.ctx->config.primary.rewardedVideo,
                [this](bool filled) { Fire(filled ? onLoaded : onFailedToLoad); });
    }
    bool IsLoaded() const override { return s_.loaded; }
    void Show() override {
        if (!s_.loaded) return;
        // Cleared before the card opens, so one load gives one show. A new load may start while
        // the card is still up, since Load does not touch the card.
        s_.loaded = false;
        const auto& net = s_.ctx->config.primary;
        // The reward is reported when the video ends and the close when the player leaves, so a
        // full view gives onRewarded and then onClosed, and an early exit only onClosed. The
        // manager relies on that order.
        s_.ctx->overlay.ShowCard(
            this, Card(net, net.rewardedVideo, "Rewarded video", s_.unitId, true),
            [this] { Fire(onRewarded); }, [this](bool) { Fire(onClosed); });
    }

  private:
    UnitState s_;
};

}  // namespace

TestPrimaryNetwork::TestPrimaryNetwork(std::shared_ptr<TestAdContext> ctx)
    : ctx_(ctx), rewarded_(std::make_unique<TestRewardedVideo>(ctx)) {}
TestPrimaryNetwork::~TestPrimaryNetwork() = default;

std::unique_ptr<BannerAd> TestPrimaryNetwork::CreateBanner(const std::string& unitId) {
    return std::make_unique<TestBanner>(ctx_, unitId);
}

std::unique_ptr<InterstitialAd> TestPrimaryNetwork::CreateInterstitial(const std::string& unitId) {
    return std::make_unique<TestInterstitial>(ctx_, unitId);
}

RewardedVideoAd& TestPrimaryNetwork::RewardedVideo() {
    // The network keeps ownership, so the reference is good only while the network exists.
    return *rewarded_;
}

// ---- secondary network
// -------------------------------------------------------------------------------------------

// A placement loads as soon as the network is initialised and again after every show or failed load, as
// the network's own SDK would.
struct TestSecondaryNetwork::Placement {
    std::string name;
    // Points into the configuration reached through the context, which must therefore outlive the
    // placement.
    const AdUnitConfig* unit = nullptr;
    std::string format;
    bool rewarded = false;
    bool ready = false;
    SequenceHandle load;
};

TestSecondaryNetwork::TestSecondaryNetwork(std::shared_ptr<TestAdContext> ctx) : ctx_(std::move(ctx)) {
    const auto& net = ctx_->config.secondary;
    video_ = std::make_unique<Placement>(Placement{"video", &net.video, "Video", false});
    rewarded_ = std::make_unique<Placement>(
        Placement{"rewardedVideo", &net.rewardedPlacement, "Rewarded video", true});
}

TestSecondaryNetwork::~TestSecondaryNetwork() {
    for (Placement* p : {video_.get(), rewarded_.get()}) Sequencer::Stop(p->load);
    Sequencer::Stop(answer_);
    ctx_->overlay.Forget(this);
}

bool TestSecondaryNetwork::IsSupported() const {
    return ctx_->config.secondary.supported;
}

void TestSecondaryNetwork::Initialize(const std::string& gameId) {
    // Only a successful call latches. After an id that does not match, Initialize can be called
    // again with another one.
    if (initialized_) return;
    // A game id the network does not know leaves it without ads.
    initialized_ = !gameId.empty() && gameId == ctx_->config.secondary.gameId;
    if (!initialized_) return;
    Load(*video_);
    Load(*rewarded_);
}

TestSecondaryNetwork::Placement* TestSecondaryNetwork::Find(const std::string& name) const {
    if (name == video_->name) return video_.get();
    if (name == rewarded_->name) return rewarded_.get();
    return nullptr;
}

void TestSecondaryNetwork::Load(Placement& p) {
    Sequencer::Stop(p.load);
    p.ready = false;
    // Capturing the placement by reference works because each is held through a unique_ptr and
    // keeps its address.
    p.load = StartLoad(*ctx_, *p.unit, true, [this, &p](bool filled) {
        p.ready = filled;
        // With a delay of 1 second and no fill, a request at 0 fails at 1, is repeated at 2 and
        // answered at 3. The handle now names the waiting retry, so a newer load or the destructor
        // can cancel it. A timeout gives no answer and so leads to no retry.
        if (!filled) p.load = ctx_->overlay.After(p.unit->loadDelay, [this, &p] { Load(p); });
    });
}

bool TestSecondaryNetwork::IsReady(const std::string& placement) const {
    const Placement* p = Find(placement);
    return initialized_ && p && p->ready;
}

void TestSecondaryNetwork::Show(const std::string& placement, std::function<void(ShowResult)> onResult) {
    Placement* p = Find(placement);
    // A failure is answered on a later frame, never from inside Show, so the caller has finished
    // its own call by the time the result arrives.
    auto fail = [this, onResult] {
        answer_ = ctx_->overlay.After(0, [onResult] {
            if (onResult) onResult(ShowResult::Failed);
        });
    };
    // An unknown name, a network not initialised and a placement still loading all end here, with
    // no new load started.
    if (!IsReady(placement) || !p) {
        fail();
        return;
    }
    const bool showFails = ctx_->random.Value() < p->unit->showFailRate;
    p->ready = false;
    if (showFails) {
        // A failed show uses up the ready ad just as a real one does, so the placement has to load
        // again.
        fail();
        Load(*p);
        return;
    }
    const auto& net = ctx_->config.secondary;
    // No end callback is given: the result waits for the close, when ended tells Finished from
    // Skipped. A 15-second video closed after 7 seconds is Skipped.
    ctx_->overlay.ShowCard(this, Card(net, *p->unit, p->format, p->name, p->rewarded), nullptr,
                           [this, p, onResult](bool ended) {
                               Load(*p);
                               if (onResult) onResult(ended ? ShowResult::Finished : ShowResult::Skipped);
                           });
}

}  // namespace game
