// The seven boss skeletons as shipped: each loads without a message, has the animations the boss code plays,
// draws every part, and is the size the fight is laid out for.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/anim/SkeletonAnim.h"
#include "engine/anim/SkeletonData.h"
#include "engine/assets/AssetStore.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/render/Sprite.h"

namespace {

constexpr int kBosses[] = {1, 2, 3, 4, 5, 6, 7};

class BossSkeletons : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Log::SetStderr(false);
        engine::Assets::SetRoots({STARFLOCK_ASSETS_DIR});
        engine::SkeletonData::ClearCache();
        engine::Sprite::ClearCache();
        logId_ = engine::Log::Subscribe([this](const engine::LogEntry& e) {
            if (e.type != engine::LogType::Message) messages_.push_back(e.condition);
        });
    }
    void TearDown() override {
        engine::Log::Unsubscribe(logId_);
        engine::SkeletonData::ClearCache();
        engine::Log::SetStderr(true);
    }
    engine::SkeletonAnim& Boss(int n) {
        auto& anim = scene_.CreateRoot("Boss" + std::to_string(n)).AddComponent<engine::SkeletonAnim>();
        EXPECT_TRUE(anim.Load("anims/Boss" + std::to_string(n)));
        return anim;
    }

    engine::Scene scene_;
    std::vector<std::string> messages_;
    int logId_ = 0;
};

struct Box {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
};

// The world box of everything the skeleton draws in its current pose. Each picture counts as the ellipse
// inside its box: the same as the box while unturned, and close to the drawing of the round parts (a halo, a
// wing) when they turn, where the corners of the box would be well off the picture.
Box Bounds(const engine::SkeletonAnim& anim) {
    Box b;
    for (const auto& p : anim.Parts()) {
        const float hw = p.size.x / 2, hh = p.size.y / 2;
        const float ex = std::hypot(p.a * hw, p.c * hh), ey = std::hypot(p.b * hw, p.d * hh);
        b.x0 = std::min(b.x0, p.tx - ex), b.x1 = std::max(b.x1, p.tx + ex);
        b.y0 = std::min(b.y0, p.ty - ey), b.y1 = std::max(b.y1, p.ty + ey);
    }
    return b;
}

struct EventLog : engine::AnimListener {
    std::vector<float> shots;
    const engine::SkeletonAnim* anim = nullptr;
    void OnAnimEvent(std::string_view, std::string_view event) override {
        if (event == "shoot") shots.push_back(anim->Time());
    }
};

TEST_F(BossSkeletons, EachLoadsQuietlyWithItsAnimationsAndEveryPicture) {
    for (int n : kBosses) {
        SCOPED_TRACE("Boss" + std::to_string(n));
        auto& anim = Boss(n);
        EXPECT_TRUE(anim.HasAnimation("idle"));
        EXPECT_TRUE(anim.HasAnimation("attack"));
        bool ok = false;
        const auto data = engine::SkeletonData::Load("anims/Boss" + std::to_string(n), ok);
        ASSERT_TRUE(data);
        EXPECT_GE(data->slots.size(), 6u);  // a boss of parts, not one picture
        for (size_t i = 0; i < data->pictures.size(); ++i) {
            EXPECT_TRUE(data->pictures[i] && data->pictures[i]->valid()) << data->picturePaths[i];
        }
        EXPECT_EQ(anim.Parts().size(), data->slots.size());
    }
    EXPECT_TRUE(messages_.empty()) << messages_.front();
}

// A boss spans 2.5 to 4 units of the 7.2-wide screen, centred on its node, and no part of its two animations
// swings far out of that.
TEST_F(BossSkeletons, SpanAThirdToHalfTheScreenAndKeepTheirPartsClose) {
    for (int n : kBosses) {
        auto& anim = Boss(n);
        const Box setup = Bounds(anim);
        EXPECT_GE(setup.x1 - setup.x0, 2.5f) << "Boss" << n;
        EXPECT_LE(setup.x1 - setup.x0, 4.0f) << "Boss" << n;
        EXPECT_LE(setup.y1 - setup.y0, 4.0f) << "Boss" << n;
        // Centred on its node, as a single picture would be: hit boxes and the health bar are placed from
        // there.
        EXPECT_NEAR(setup.x0 + setup.x1, 0.0f, 0.1f) << "Boss" << n;
        EXPECT_NEAR(setup.y0 + setup.y1, 0.0f, 0.1f) << "Boss" << n;
        for (const char* name : {"idle", "attack"}) {
            SCOPED_TRACE("Boss" + std::to_string(n) + " " + name);
            anim.SetMix(0);
            anim.Play(name, true);
            const float d = anim.Duration(name);
            for (int step = 0; step < 24; ++step) {
                anim.Update(d / 24);
                const Box b = Bounds(anim);
                EXPECT_GE(b.x1 - b.x0, 2.5f);
                EXPECT_LE(b.x1 - b.x0, 4.2f);
                EXPECT_LE(b.y1 - b.y0, 4.2f);
            }
        }
    }
}

// The mother hen's attack lays a burst of nine eggs, 0.2 s apart, like the bobbing burst of her fight.
TEST_F(BossSkeletons, TheHensAttackTimesNineEggsAFifthOfASecondApart) {
    auto& anim = Boss(1);
    EventLog log;
    log.anim = &anim;
    anim.AddListener(log);
    anim.Play("attack", false);
    for (int f = 0; f < 150; ++f) anim.Update(1.0f / 60.0f);
    anim.RemoveListener(log);
    ASSERT_EQ(log.shots.size(), 9u);
    for (size_t i = 1; i < log.shots.size(); ++i)
        EXPECT_NEAR(log.shots[i] - log.shots[i - 1], 0.2f, 1.5f / 60.0f);
}

}  // namespace
