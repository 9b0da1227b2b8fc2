// One frame of a skeleton: advance the animation state, deliver its notifications, sample every track and
// pose every bone and slot into drawable parts. Measured on a large made-up skeleton (40 bones in a tree, 40
// slots, every bone and slot keyed, a cross-fade every second) and on the largest skeleton the game ships. A
// steady frame must not touch the heap (counter allocs_per_frame).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "bench/AllocCount.h"
#include "engine/anim/SkeletonAnim.h"
#include "engine/anim/SkeletonData.h"
#include "engine/assets/AssetStore.h"
#include "engine/core/Log.h"

namespace {
using namespace engine;

constexpr int kBones = 40;
const char* const kBonePictures[] = {"sprites/game/enemy1_a", "sprites/game/enemy7_b", "sprites/game/bullet2",
                                     "sprites/game/coin_gold"};

// Five evenly spaced keys swinging between a and b. With duration 2, a = -15 and b = 15 the keys
// are -15 at 0, 15 at 0.5, -15 at 1, 15 at 1.5 and -15 at 2. The first and last are equal, so a
// loop closes without a jump. The field "value" gives each key one number; any other name gives it
// x and y, both set to the same number.
nlohmann::json Keys(float duration, const char* field, float a, float b) {
    auto key = [&](float t, float v) {
        nlohmann::json k = {{"time", t}, {"ease", "inOutSine"}};
        // Compared as a string, because == on two char pointers would compare addresses, not text.
        if (std::string(field) == "value") {
            k["value"] = v;
        } else {
            k["x"] = v;
            k["y"] = v;
        }
        return k;
    };
    return {key(0, a), key(duration * 0.25f, b), key(duration * 0.5f, a), key(duration * 0.75f, b),
            key(duration, a)};
}

nlohmann::json Animation(float duration, float swing) {
    nlohmann::json bones = nlohmann::json::object(), slots = nlohmann::json::object();
    for (int i = 0; i < kBones; ++i) {
        std::string b = "b" + std::to_string(i);
        bones[b] = {{"rotate", Keys(duration, "value", -swing, swing)},
                    {"translate", Keys(duration, "xy", 0, 0.05f)},
                    {"scale", Keys(duration, "xy", 1, 1.1f)}};
        // The picture changes half way to the one after the slot's own in kBonePictures, so the
        // key makes a real change: slot 3 starts with picture 3 and goes to (3 + 1) % 4 = 0.
        slots["s" + std::to_string(i)] = {
            {"color",
             {{{"time", 0}, {"color", {1, 1, 1, 1}}},
              {{"time", duration * 0.5f}, {"color", {1, 0.5f, 0.5f, 1}}}}},
            {"picture", {{{"time", duration * 0.5f}, {"picture", kBonePictures[(i + 1) % 4]}}}}};
    }
    nlohmann::json events = nlohmann::json::array();
    // The events fall at 0.1, 0.3, 0.5 and 0.7 of the duration, so at 0.2, 0.6, 1.0 and 1.4 for a
    // duration of 2, all before the loop turns.
    for (int e = 0; e < 4; ++e) events.push_back({{"time", duration * (0.1f + 0.2f * e)}, {"name", "shoot"}});
    return {{"duration", duration}, {"bones", bones}, {"slots", slots}, {"events", events}};
}

// Builds the file's JSON in memory and reads it with the parser, so no asset file is needed for
// the skeleton itself. Gives null when the parser refuses it, which the benchmark reports as a
// skip.
std::shared_ptr<const SkeletonData> MadeUpSkeleton() {
    nlohmann::json bones = nlohmann::json::array(), slots = nlohmann::json::array();
    for (int i = 0; i < kBones; ++i) {
        nlohmann::json b = {{"name", "b" + std::to_string(i)}, {"x", 0.3f}, {"y", 0.1f * (i % 3)}};
        // Bone i hangs from (i - 1) / 2, a binary tree: 1 and 2 hang from 0, and 39 hangs from 19,
        // then 9, 4, 1 and 0, five steps below the root. A parent is listed before its children.
        if (i > 0) b["parent"] = "b" + std::to_string((i - 1) / 2);
        bones.push_back(b);
        slots.push_back({{"name", "s" + std::to_string(i)},
                         {"bone", "b" + std::to_string(i)},
                         {"picture", kBonePictures[i % 4]},
                         {"width", 0.5f}});
    }
    nlohmann::json file = {{"version", 1},
                           {"bones", bones},
                           {"slots", slots},
                           {"animations", {{"idle", Animation(2, 15)}, {"attack", Animation(1.2f, 30)}}}};
    auto data = std::make_shared<SkeletonData>();
    std::string err;
    if (SkeletonData::Parse(file, *data, err) != SkeletonData::Read::Ok) return nullptr;
    data->LoadPictures();
    return data;
}

// The shipped skeleton with the most bones and slots, with its name.
std::string LargestShipped() {
    std::string best;
    size_t most = 0;
    std::error_code ec;
    // With the error code a folder that cannot be opened gives an empty loop instead of an
    // exception; the name then stays empty and the benchmark skips.
    for (const auto& e : std::filesystem::directory_iterator(STARFLOCK_ASSETS_DIR "/anims", ec)) {
        if (e.path().extension() != ".json") continue;
        std::string logical = "anims/" + e.path().stem().string();
        bool ok = false;
        auto data = SkeletonData::Load(logical, ok);
        if (!ok || !data) continue;
        size_t size = data->bones.size() + data->slots.size();
        // Only a strictly larger skeleton replaces the best, so on a tie the first one met stays.
        if (size > most) most = size, best = logical;
    }
    return best;
}

// Counts starts, completions and events together, to show that notifications really reach a
// listener during the run.
struct Counter : AnimListener {
    long notes = 0;
    void OnAnimStart(std::string_view) override { ++notes; }
    void OnAnimComplete(std::string_view) override { ++notes; }
    void OnAnimEvent(std::string_view, std::string_view) override { ++notes; }
};

// Argument 0 measures the made-up skeleton, 1 the largest shipped one. Both then go through the
// same warm-up and timed loop, and the label tells them apart in the results.
void BM_SkeletonSample(benchmark::State& state) {
    bool stderrWas = Log::StderrEnabled();
    Log::SetStderr(false);
    Assets::SetRoots({STARFLOCK_ASSETS_DIR});
    SkeletonData::ClearCache();
    SkeletonAnim skel;
    std::string label = "made-up";
    if (state.range(0) == 0) {
        auto data = MadeUpSkeleton();
        if (!data) {
            state.SkipWithError("the made-up skeleton does not read");
            return;
        }
        skel.SetData(data);
    } else {
        label = LargestShipped();
        if (label.empty() || !skel.Load(label)) {
            state.SkipWithError("no shipped skeleton to measure");
            return;
        }
    }
    // Two animations to fade between: the first two the file has.
    const SkeletonData& data = *skel.data();
    if (data.animations.size() < 2) {
        state.SkipWithError("the skeleton needs two animations");
        return;
    }
    std::string first = data.animations[0].name, second = data.animations[1].name;
    Counter counter;
    skel.AddListener(counter);
    skel.SetMix(0.2f);
    skel.Play(first, true);
    // Warm up: both animations and a fade have run once.
    for (int i = 0; i < 240; ++i) {
        // Changes animation every 60 updates: first at 0, second at 60, first at 120 and second at
        // 180, so fades in both directions happen before counting begins.
        if (i % 60 == 0) skel.Play(i % 120 ? second : first, true);
        skel.Update(1.0f / 60);
    }
    // The probe starts and stops the counter itself, so it must come before the real start. After
    // a skip the timed loop runs no iterations, and control still reaches the clean-up at the end.
    if (!bench::AllocationCounterWorks()) state.SkipWithError("the allocation counter does not count");
    long frame = 0;
    bench::StartCountingAllocations();
    for (auto _ : state) {
        // The frame number is raised before the test, so the first change comes on the 60th timed
        // frame, not at once.
        if (++frame % 60 == 0) skel.Play(frame % 120 ? second : first, true);
        skel.Update(1.0f / 60);
        benchmark::DoNotOptimize(skel.Parts().data());
    }
    // Counting stops before the results are stored, as filling the counters and the label may
    // allocate too.
    size_t allocations = bench::StopCountingAllocations();
    // The listener was added before the warm-up, so its notes include those from the warm-up.
    if (counter.notes == 0) state.SkipWithError("no notification was delivered");
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    state.counters["bones"] = static_cast<double>(data.bones.size());
    state.counters["slots"] = static_cast<double>(data.slots.size());
    state.SetLabel(label);
    // The counter is declared after the skeleton and so is destroyed before it; it is taken off
    // the list while both still exist.
    skel.RemoveListener(counter);
    SkeletonData::ClearCache();
    Log::SetStderr(stderrWas);
}
BENCHMARK(BM_SkeletonSample)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
