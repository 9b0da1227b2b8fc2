// One reset for everything static: slots and services join it where they are defined.
#include <gtest/gtest.h>

#include "engine/core/Resets.h"
#include "engine/core/Time.h"
#include "engine/flow/Timers.h"
#include "engine/flow/Tween.h"
#include "engine/ui/Modal.h"
#include "tests/engine/core/EngineFixture.h"

namespace engine::test {
namespace {

using Statics = EngineFixture;

// A manager of a kind no list anywhere knows about.
class Radar : public Behaviour<Radar> {
  public:
    // Being static inline, the slot is defined right here in the class, and that alone must be
    // enough for Resets::All to find it.
    static inline InstanceSlot<Radar> Instance;
    static inline Static<int> sweeps{3};
    void OnCreate() override { Instance.Set(this); }
    void OnDestroy() override { Instance.Clear(this); }
};

TEST_F(Statics, ANewStaticSlotIsResetWithoutTouchingAnyList) {
    Radar& radar = Root("Radar").AddComponent<Radar>();
    ASSERT_EQ(Radar::Instance.get(), &radar);
    // The value is changed once by assignment and once through the reference from get(), going
    // from 3 to 9 to 10. The reset must bring back the initial 3, not zero.
    Radar::sweeps = 9;
    ++Radar::sweeps.get();
    EXPECT_EQ(Radar::sweeps, 10);
    Resets::All();
    EXPECT_EQ(Radar::Instance.get(), nullptr);
    EXPECT_EQ(Radar::sweeps, 3);
}

TEST_F(Statics, ASlotIsClearedOnlyByTheObjectItHolds) {
    Radar& first = Root("A").AddComponent<Radar>();
    Radar& second = Root("B").AddComponent<Radar>();
    // Creating the second Radar replaced the first in the slot. When the first one goes later, its
    // Clear must not empty a slot that now belongs to the second.
    ASSERT_EQ(Radar::Instance.get(), &second);
    Radar::Instance.Clear(&first);
    EXPECT_EQ(Radar::Instance.get(), &second);
    Radar::Instance.Clear(&second);
    EXPECT_EQ(Radar::Instance.get(), nullptr);
}

TEST_F(Statics, TheEngineServicesJoinedWhereTheyAreDefined) {
    Node& n = Root("N");
    auto& c = n.AddComponent<Radar>();
    c.Invoke("Ping", 1.0f, [] {});
    Tweens::MoveX(n, 3, 1);
    Time::SetTimeScale(0.4f);
    Modal::Open(n);
    // Shows that the call and the tween were really pending; otherwise the checks after the reset
    // would prove nothing.
    ASSERT_TRUE(c.IsInvoking("Ping"));
    ASSERT_EQ(Tweens::ActiveCount(), 1);
    Resets::All();
    EXPECT_FALSE(c.IsInvoking("Ping"));
    EXPECT_FLOAT_EQ(Time::TimeScale(), 1.0f);
    EXPECT_FALSE(Modal::IsOpen());
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

}  // namespace
}  // namespace engine::test
