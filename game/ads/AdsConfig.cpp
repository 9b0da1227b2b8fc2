/*
 * Turns the parsed Ads asset into an AdsConfig and supplies a fallback in which no unit fills.
 * Load hands Read to the asset store; Read takes the primary network, then the secondary, and each
 * network reads its own fields before its units. The steps are joined with &&, so reading stops at
 * the first one that fails, and all share one error string. When the store gives no config, Load
 * returns NoFill, so callers get a usable reference either way.
 */
#include "game/ads/AdsConfig.h"

#include <nlohmann/json.hpp>

#include "engine/assets/AssetStore.h"
#include "engine/assets/Json.h"

namespace game {
namespace {

bool ReadUnit(const nlohmann::json& parent, const char* key, const std::string& path, AdUnitConfig& u,
              std::string& error) {
    engine::JsonFields p(parent, path, error);
    if (!p.Require(key)) return false;
    const nlohmann::json& j = parent[key];
    const std::string where = path + "." + key;
    engine::JsonFields f(j, where, error);  // not an object: "primary.banner: expected an object, ..."
    f.Get("unitId", u.unitId);
    f.Get("loadDelay", u.loadDelay);
    f.Get("fillRate", u.fillRate);
    f.Get("closeAfter", u.closeAfter);
    f.Get("duration", u.duration);
    f.Get("showFailRate", u.showFailRate);
    std::string failure = "noFill";
    f.Get("failure", failure);
    if (!f.ok()) return false;
    if (failure == "noFill")
        u.failure = AdFailure::NoFill;
    else if (failure == "error")
        u.failure = AdFailure::Error;
    else if (failure == "timeout")
        u.failure = AdFailure::Timeout;
    else
        f.Fail("failure", "expected \"noFill\", \"error\" or \"timeout\", got \"" + failure + "\"");
    // Written as a negated range so that NaN is refused as well: 1 passes, 1.5 fails. The ok()
    // test skips the check after an earlier failure, whose message then stands.
    auto unitRange = [&](const char* field, float v) {
        if (f.ok() && !(v >= 0 && v <= 1)) f.Fail(field, "must lie between 0 and 1");
    };
    unitRange("fillRate", u.fillRate);
    unitRange("showFailRate", u.showFailRate);
    auto notNegative = [&](const char* field, float v) {
        if (f.ok() && !(v >= 0)) f.Fail(field, "must not be negative");
    };
    notNegative("loadDelay", u.loadDelay);
    notNegative("closeAfter", u.closeAfter);
    notNegative("duration", u.duration);
    return f.ok();
}

bool ReadNetwork(const nlohmann::json& top, const char* key, AdNetworkConfig& n, bool primary,
                 std::string& error) {
    engine::JsonFields t(top, "", error);
    if (!t.Require(key)) return false;
    const nlohmann::json& j = top[key];
    engine::JsonFields f(j, key, error);
    f.Get("name", n.name);
    // The flag decides which units are required: three here, or the game id and two placements
    // below. The key doubles as the path, giving names such as "secondary.video".
    if (primary)
        return f.ok() && ReadUnit(j, "banner", key, n.banner, error) &&
               ReadUnit(j, "interstitial", key, n.interstitial, error) &&
               ReadUnit(j, "rewardedVideo", key, n.rewardedVideo, error);
    f.Get("gameId", n.gameId);
    f.Get("supported", n.supported);
    return f.ok() && ReadUnit(j, "video", key, n.video, error) &&
           ReadUnit(j, "rewardedVideo", key, n.rewardedPlacement, error);
}

}  // namespace

// On false, out may already hold values read before the failure.
bool AdsConfig::Read(const nlohmann::json& j, AdsConfig& out, std::string& error) {
    return ReadNetwork(j, "primary", out.primary, true, error) &&
           ReadNetwork(j, "secondary", out.secondary, false, error);
}

const AdsConfig& AdsConfig::NoFill() {
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    static const AdsConfig c = [] {
        AdsConfig a;
        a.primary.name = "Primary test network";
        a.secondary.name = "Secondary test network";
        for (AdUnitConfig* u : {&a.primary.banner, &a.primary.interstitial, &a.primary.rewardedVideo,
                                &a.secondary.video, &a.secondary.rewardedPlacement})
            u->fillRate = 0;
        return a;
    }();
    return c;
}

const AdsConfig& AdsConfig::Load() {
    const AdsConfig* c = engine::Assets::Load<AdsConfig>("Ads", &AdsConfig::Read);
    return c ? *c : NoFill();
}

}  // namespace game
