#pragma once
// The ad banner along the bottom edge takes every press on it for the ad: the checks that a screen's controls
// stay clear of it, shared by every screen shown above it.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Scene.h"
#include "engine/ui/Ui.h"

namespace game::testing {

// The banner's strip, built with the scene whether it shows or not.
inline const engine::UiRect* BannerStrip(engine::Scene& scene) {
    const engine::Node* strip = scene.FindPath("ManagerAds/AdCanvas/AdBanner");
    return strip ? strip->GetComponent<engine::UiRect>() : nullptr;
}

// The world y of the strip's upper edge.
inline float BannerTop(const engine::UiRect& banner) {
    return banner.node().TransformPoint({0, banner.Max().y, 0}).y;
}

// The lower edge of `n`'s rect, at its two ends and its middle, lies above the banner and not in it: no
// press on the control lands on the ad, not even on its lowest pixels.
inline void ExpectClearOfBanner(const engine::Node& n, const engine::UiRect& banner,
                                const std::string& what) {
    const auto* rect = n.GetComponent<engine::UiRect>();
    ASSERT_NE(rect, nullptr) << what;
    const float top = BannerTop(banner);
    for (float x : {rect->Min().x, 0.0f, rect->Max().x}) {
        const engine::Vec3 bottom = n.TransformPoint({x, rect->Min().y, 0});
        EXPECT_GT(bottom.y, top) << what << " at x " << x;
        EXPECT_FALSE(banner.ContainsWorld(bottom.xy())) << what << " at x " << x;
    }
}

}  // namespace game::testing
