#include "engine/flow/Sequence.h"

#include "engine/core/Lifecycle.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Resets.h"
#include "engine/core/Time.h"

namespace engine {

[[maybe_unused]] static const bool joinedSequenceResets = Resets::Join(&Sequencer::Reset);
namespace detail {
ScaledWait::ScaledWait(float s) : until(Time::TimeSinceStart() + s) {}
bool ScaledWait::Ready() {
    return Time::TimeSinceStart() >= until - 1e-9;
}
RealWait::RealWait(float s) : until(Time::RealTimeSinceStart() + s) {}
bool RealWait::Ready() {
    return Time::RealTimeSinceStart() >= until - 1e-9;
}
FrameWait::FrameWait() : frame(Time::FrameCount()) {}
bool FrameWait::Ready() {
    return Time::FrameCount() > frame;
}
}  // namespace detail

namespace {
struct Slot {
    Sequence::Handle h{};
    Component* owner = nullptr;
    int* ownerCount = nullptr;  // the owner's count of running sequences
    uint32_t serial = 0;
    bool running = false;    // inside resume() right now
    bool stopAsked = false;  // stopped from inside its own body: freed when it yields
    uint32_t pass = 0;       // the update pass it was started in (0: outside one)
};
struct SequenceState {
    std::vector<Slot> slots;
    std::vector<uint32_t> freeSlots;
    int live = 0;
    uint32_t pass = 0;  // number of the current (or last) update pass
    bool updating = false;
};
SequenceState& Sequenced() {
    static SequenceState s;
    return s;
}

void Free(uint32_t i) {
    auto& s = Sequenced();
    Slot& slot = s.slots[i];
    if (slot.h) slot.h.destroy();
    slot.h = {};
    if (slot.ownerCount) --*slot.ownerCount;
    slot.ownerCount = nullptr;
    slot.owner = nullptr;
    slot.stopAsked = false;
    ++slot.serial;
    s.freeSlots.push_back(i);
    --s.live;
}

// Resumes slot i; frees it when it finished or was stopped meanwhile.
void Resume(uint32_t i) {
    auto& s = Sequenced();
    s.slots[i].running = true;
    Sequence::Handle h = s.slots[i].h;
    h.promise().waiting = nullptr;
    h.resume();
    Slot& slot = Sequenced().slots[i];  // the vector may have grown while the body ran
    slot.running = false;
    if (slot.stopAsked || h.done()) Free(i);
}

// A node's sequences end when it leaves the hierarchy and when it is freed.
struct StopOnLeave final : LifecycleListener {
    void ComponentDeactivating(Component& c) override { Sequencer::StopAll(c); }
    void ComponentFreed(Component& c) override { Sequencer::StopAll(c); }
};
StopOnLeave stopOnLeave;
}  // namespace

SequenceHandle Component::StartSequence(Sequence seq) {
    return Sequencer::Start(*this, std::move(seq));
}
void Component::StopSequence(SequenceHandle& h) {
    Sequencer::Stop(h);
}
void Component::StopAllSequences() {
    Sequencer::StopAll(*this);
}

SequenceHandle Sequencer::Start(Component& owner, Sequence seq) {
    auto h = seq.Release();
    if (!h) return {};
    // Until the first sequence starts there is nothing to stop.
    Lifecycle::Listen(stopOnLeave);
    if (!owner.IsActive()) {
        Log::Warning("a sequence cannot start on '" +
                     (owner.IsCreated() ? owner.node().name() : std::string("?")) +
                     "': its node is inactive");
        h.destroy();
        return {};
    }
    auto& s = Sequenced();
    uint32_t i;
    if (!s.freeSlots.empty()) {
        i = s.freeSlots.back();
        s.freeSlots.pop_back();
    } else {
        i = static_cast<uint32_t>(s.slots.size());
        s.slots.emplace_back();
    }
    Slot& slot = s.slots[i];
    slot.h = h;
    slot.owner = &owner;
    slot.ownerCount = &owner.sequenceCount_;
    slot.pass = s.updating ? s.pass : 0;
    ++owner.sequenceCount_;
    h.promise().slot = i;
    h.promise().serial = slot.serial;
    ++s.live;
    SequenceHandle handle{i, slot.serial};
    Resume(i);
    return handle;
}

bool Sequencer::IsRunning(const SequenceHandle& h) {
    auto& s = Sequenced();
    return h.slot < s.slots.size() && s.slots[h.slot].serial == h.serial && s.slots[h.slot].h &&
           !s.slots[h.slot].stopAsked;
}

void Sequencer::Stop(SequenceHandle& h) {
    auto& s = Sequenced();
    if (IsRunning(h)) {
        Slot& slot = s.slots[h.slot];
        if (slot.running)
            slot.stopAsked = true;
        else
            Free(h.slot);
    }
    h = {};
}

void Sequencer::StopAll(Component& owner) {
    if (owner.sequenceCount_ <= 0) return;
    auto& s = Sequenced();
    for (uint32_t i = 0; i < s.slots.size(); ++i) {
        Slot& slot = s.slots[i];
        if (slot.owner != &owner || !slot.h || slot.stopAsked) continue;
        if (slot.running)
            slot.stopAsked = true;
        else
            Free(i);
    }
}

int Sequencer::RunningCount(const Component& owner) {
    int n = 0;
    for (auto& slot : Sequenced().slots) n += (slot.owner == &owner && slot.h && !slot.stopAsked);
    return n;
}

int Sequencer::TotalRunning() {
    return Sequenced().live;
}

void Sequencer::Update() {
    auto& s = Sequenced();
    // Sequences started during this pass already ran to their first wait; they are checked from the next
    // frame on. A freed slot below n may be taken during the pass too, hence the pass number.
    const uint32_t n = static_cast<uint32_t>(s.slots.size());
    if (++s.pass == 0) s.pass = 1;  // 0 marks "started outside a pass"
    s.updating = true;
    for (uint32_t i = 0; i < n; ++i) {
        Slot& slot = s.slots[i];
        if (!slot.h || slot.running || slot.stopAsked || slot.pass == s.pass) continue;
        Sequence::Waiter* w = slot.h.promise().waiting;
        if (w && w->Abandoned()) {
            Free(i);
            continue;
        }
        if (w && !w->Ready()) continue;
        Resume(i);
    }
    s.updating = false;
}

void Sequencer::Wake(const SequenceHandle& h) {
    if (!IsRunning(h)) return;
    auto& s = Sequenced();
    Slot& slot = s.slots[h.slot];
    Sequence::Waiter* w = slot.h.promise().waiting;
    if (slot.running || !w || !w->Ready()) return;
    if (s.updating) slot.pass = s.pass;  // not once more in the pass that is running
    Resume(h.slot);
}

void Sequencer::Reset() {
    auto& s = Sequenced();
    for (auto& slot : s.slots)
        if (slot.h) slot.h.destroy();
    s.slots.clear();
    s.freeSlots.clear();
    s.live = 0;
    s.updating = false;
}

}  // namespace engine
