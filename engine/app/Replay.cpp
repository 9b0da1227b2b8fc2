/*
 * Writes a run's input to a JSON lines file and feeds such a file back frame by frame. While a
 * Recorder is active, the input observer and NotePref gather events and preference writes,
 * EndOfInput turns them into one line per frame, and Close adds the end line. Replay::Load checks
 * the whole file before anything is played and keeps its lines by frame number; Apply then feeds
 * one frame and returns its time step. Touches pass through GameArea in both directions, as
 * fractions in the file and pixels in the game. Frame numbers passed to EndOfInput must rise,
 * because Load refuses a record where they do not.
 */
#include "engine/app/Replay.h"

#include <cmath>
#include <sstream>

#include "engine/app/FrameLoop.h"
#include "engine/prefs/PrefStore.h"
#include "engine/render/Camera.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Not owned: Open sets it, and the destructor of the same recorder clears it.
Recorder* gActive = nullptr;

// The main camera's viewport or, with no main camera, the screen letterboxed to a default Camera's
// aspect. Recording and playback must agree on this rectangle, or touches land elsewhere.
Viewport GameArea() {
    if (Camera* cam = Camera::Main()) return cam->viewport();
    Vec2 s = Camera::ScreenSize();
    return Camera::Letterbox(s.x, s.y, Camera{}.aspect);
}

// These names are part of the file format: KindFromName reads them back, so changing one makes
// existing records fail to load.
const char* KindName(InputEvent::Kind k) {
    switch (k) {
        case InputEvent::Kind::TouchDown:
            return "down";
        case InputEvent::Kind::TouchMove:
            return "move";
        case InputEvent::Kind::TouchUp:
            return "up";
        case InputEvent::Kind::KeyDown:
            return "keydown";
        case InputEvent::Kind::KeyUp:
            return "keyup";
    }
    return "?";
}

// Searches through KindName so that both directions share one table; a new kind must also join
// this list, or its events are refused on load.
std::optional<InputEvent::Kind> KindFromName(const std::string& n) {
    for (auto k : {InputEvent::Kind::TouchDown, InputEvent::Kind::TouchMove, InputEvent::Kind::TouchUp,
                   InputEvent::Kind::KeyDown, InputEvent::Kind::KeyUp})
        if (n == KindName(k)) return k;
    return std::nullopt;
}

bool IsTouch(InputEvent::Kind k) {
    return k == InputEvent::Kind::TouchDown || k == InputEvent::Kind::TouchMove ||
           k == InputEvent::Kind::TouchUp;
}

// Fractions of the game area are kept in double so that a float pixel position comes back exactly.
nlohmann::json EventJson(const InputEvent& e) {
    // For a key event the id is a key code, stored by name; for a touch it is the finger number.
    if (!IsTouch(e.kind)) return nlohmann::json::array({KindName(e.kind), KeyName(static_cast<Key>(e.id))});
    Viewport v = GameArea();
    // With an area at x 100 and 400 wide, a touch at x 300 gives 0.5. A touch outside the area
    // gives a fraction below 0 or above 1, which Load accepts, and an area without width gives 0
    // instead of a division by zero.
    double u = v.w > 0 ? (static_cast<double>(e.screen.x) - v.x) / v.w : 0;
    double w = v.h > 0 ? (static_cast<double>(e.screen.y) - v.y) / v.h : 0;
    return nlohmann::json::array({KindName(e.kind), e.id, u, w});
}

// The type test must come first, because get<double> throws on a value that is not a number.
bool FiniteNumber(const nlohmann::json& j) {
    return j.is_number() && std::isfinite(j.get<double>());
}

}  // namespace

std::unique_ptr<Recorder> Recorder::Open(const fs::path& file, const ReplayHeader& header, std::string& why) {
    std::error_code ec;
    // A path that does not exist yet passes and is created below; a directory or device is refused
    // before the truncating open touches it.
    if (fs::exists(file, ec) && !fs::is_regular_file(file, ec)) {
        why = file.string() + ": not a regular file; the record is not written there";
        return nullptr;
    }
    // The constructor is private, so make_unique cannot reach it.
    auto r = std::unique_ptr<Recorder>(new Recorder());
    r->file_ = file;
    r->out_.open(file, std::ios::binary | std::ios::trunc);
    if (!r->out_) {
        why = file.string() + ": cannot be written";
        return nullptr;
    }
    nlohmann::json h = {{"kind", "input-replay"}, {"version", kReplayVersion}, {"program", header.program},
                        {"seed", header.seed},    {"args", header.args},       {"prefs", header.prefs}};
    r->out_ << h.dump() << "\n";
    Recorder* self = r.get();
    // The raw pointer stays good when the unique_ptr is moved, as the object itself stays in
    // place. Events become fractions at the moment they arrive, using the game area of that
    // moment.
    Input::SetObserver([self](const InputEvent& e) { self->pendingInput_.push_back(EventJson(e)); });
    gActive = self;
    return r;
}

Recorder::~Recorder() {
    // A recorder that is no longer the active one must leave the observer alone, since it then
    // belongs to the newer one.
    if (gActive == this) {
        gActive = nullptr;
        Input::SetObserver(nullptr);
    }
}

Recorder* Recorder::Active() {
    return gActive;
}

// Entries keep their call order, so when a key is written twice in a frame, the last value also
// wins on playback.
void Recorder::NotePref(const std::string& key, int32_t value) {
    pendingPrefs_.push_back(nlohmann::json::array({key, value}));
}

void Recorder::EndOfInput(int64_t frame, float dt) {
    // An exact comparison is right here: a step equal to the constant is left out, and Apply
    // returns that same constant for it. A frame with that step and no events writes no line.
    const bool ownDt = dt != FrameLoop::kHeadlessStep;
    if (pendingInput_.empty() && pendingPrefs_.empty() && !ownDt) return;
    nlohmann::json line = {{"f", frame}};
    if (ownDt) line["dt"] = static_cast<double>(dt);
    if (!pendingInput_.empty()) line["in"] = std::move(pendingInput_);
    if (!pendingPrefs_.empty()) line["prefs"] = std::move(pendingPrefs_);
    // Both lists were possibly moved from above, so they are set back to empty arrays for the next
    // frame.
    pendingInput_ = nlohmann::json::array();
    pendingPrefs_ = nlohmann::json::array();
    out_ << line.dump() << "\n";
}

bool Recorder::Close(int64_t frames, std::string& why) {
    if (closed_) return true;
    // Set before writing, so a second call adds no second end line, which Load would refuse.
    closed_ = true;
    out_ << nlohmann::json{{"end", frames}}.dump() << "\n";
    // The stream buffers its output, so a full disk may show only after the flush. Closing can
    // fail as well, hence the second test below.
    out_.flush();
    const bool ok = static_cast<bool>(out_);
    out_.close();
    if (!ok || out_.fail()) {
        why = file_.string() + ": the record could not be written completely";
        return false;
    }
    return true;
}

std::optional<Replay> Replay::Load(const fs::path& file, std::string& why) {
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) {
        why = file.string() + ": not a regular file";
        return std::nullopt;
    }
    // A record of an hour in a window is a few megabytes; far more is not one of ours.
    constexpr std::uintmax_t kMaxBytes = 256u << 20;
    if (fs::file_size(file, ec) > kMaxBytes) {
        why = file.string() + ": larger than a record can be (256 MB)";
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        why = file.string() + ": cannot be read";
        return std::nullopt;
    }
    Replay r;
    std::string text;
    int lineNo = 0;
    // Starting at -1 lets frame 0 be the first frame line, and gives a record holding just its
    // header a length of 0 frames.
    int64_t lastFrame = -1;
    // Captures lineNo by reference, so the message names the line being read at the time of the
    // failure.
    auto fail = [&](const std::string& field, const std::string& what) {
        why = file.string() + ":" + std::to_string(lineNo) + ": " + field + ": " + what;
        return std::nullopt;
    };
    while (std::getline(in, text)) {
        ++lineNo;
        // Blank lines still count in lineNo, and since they are skipped before the next test, one
        // after the end line does no harm.
        if (text.empty()) continue;
        if (r.finished_) return fail("end", "lines after the end line");
        // With exceptions turned off, bad JSON comes back as a discarded value, which the next
        // line tests.
        nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
        if (j.is_discarded() || !j.is_object()) return fail("line", "not a JSON object");
        if (lineNo == 1) {
            const auto kind = j.find("kind");
            if (kind == j.end() || !kind->is_string() || *kind != "input-replay")
                return fail("kind", "not an input record");
            if (!j.contains("version") || !j["version"].is_number_integer())
                return fail("version", "missing or not a whole number");
            if (j["version"].get<int64_t>() != kReplayVersion)
                return fail("version", "is " + j["version"].dump() + "; this build plays version " +
                                           std::to_string(kReplayVersion));
            if (!j.contains("seed") || !j["seed"].is_number_unsigned())
                return fail("seed", "missing or not 0 or more");
            r.header_.seed = j["seed"].get<uint64_t>();
            if (j.contains("program") && j["program"].is_string()) r.header_.program = j["program"];
            if (j.contains("args")) {
                if (!j["args"].is_array()) return fail("args", "not a list");
                for (auto& a : j["args"]) {
                    if (!a.is_string()) return fail("args", "holds " + a.dump() + ", not an option");
                    r.header_.args.push_back(a.get<std::string>());
                }
            }
            if (j.contains("prefs")) {
                if (!j["prefs"].is_object()) return fail("prefs", "not an object");
                for (auto& [k, v] : j["prefs"].items()) {
                    // The range is checked in 64 bits before the value is narrowed to 32.
                    if (!v.is_number_integer() || v.get<int64_t>() < INT32_MIN ||
                        v.get<int64_t>() > INT32_MAX)
                        return fail("prefs." + k, "not a 32-bit whole number");
                    r.header_.prefs[k] = static_cast<int32_t>(v.get<int64_t>());
                }
            }
            continue;
        }
        if (j.contains("end")) {
            if (!j["end"].is_number_unsigned()) return fail("end", "not a frame count");
            r.frames_ = j["end"].get<int64_t>();
            // Frames count from 0 and the end line holds their number, so with a last frame line
            // of 11 the smallest valid end is 12.
            if (r.frames_ <= lastFrame) return fail("end", "comes before the last frame line");
            r.finished_ = true;
            continue;
        }
        if (!j.contains("f") || !j["f"].is_number_unsigned())
            return fail("f", "missing or not a frame number");
        const int64_t f = j["f"].get<int64_t>();
        // Strictly rising numbers also rule out duplicates, so storing a line below cannot replace
        // an earlier one.
        if (f <= lastFrame)
            return fail("f",
                        "frame " + std::to_string(f) + " is not after frame " + std::to_string(lastFrame));
        lastFrame = f;
        Frame fr;
        if (j.contains("dt")) {
            if (!FiniteNumber(j["dt"]) || j["dt"].get<double>() < 0 || j["dt"].get<double>() > 1)
                return fail("dt", "not a time step between 0 and 1 second");
            fr.dt = static_cast<float>(j["dt"].get<double>());
            fr.hasDt = true;
        }
        if (j.contains("in")) {
            if (!j["in"].is_array()) return fail("in", "not a list");
            size_t i = 0;
            for (auto& e : j["in"]) {
                std::string field = "in[" + std::to_string(i++) + "]";
                if (!e.is_array() || e.empty() || !e[0].is_string()) return fail(field, "not an event");
                auto kind = KindFromName(e[0].get<std::string>());
                if (!kind) return fail(field, "unknown event " + e[0].dump());
                Frame::Event ev{{*kind, 0, {}}, 0, 0};
                if (IsTouch(*kind)) {
                    if (e.size() != 4 || !e[1].is_number_integer() || !FiniteNumber(e[2]) ||
                        !FiniteNumber(e[3]))
                        return fail(field, "a touch is [kind, finger, x, y]");
                    const int64_t finger = e[1].get<int64_t>();
                    // Checked while still 64 bits wide, so a huge number cannot wrap into a valid
                    // finger in the cast to int.
                    if (finger < 0 || finger > 64)
                        return fail(field, "finger " + e[1].dump() + " out of range");
                    ev.event.id = static_cast<int>(finger);
                    // Kept as fractions; turned into pixels of the screen the replay runs on.
                    ev.u = e[2].get<double>();
                    ev.v = e[3].get<double>();
                } else {
                    if (e.size() != 2 || !e[1].is_string()) return fail(field, "a key is [kind, name]");
                    Key k = KeyFromName(e[1].get<std::string>());
                    // An unknown key stops the load, as playing on without it would let the run
                    // drift from the recorded one.
                    if (k == Key::Unknown) return fail(field, "unknown key " + e[1].dump());
                    ev.event.id = static_cast<int>(k);
                }
                fr.input.push_back(ev);
            }
        }
        if (j.contains("prefs")) {
            if (!j["prefs"].is_array()) return fail("prefs", "not a list");
            for (auto& p : j["prefs"]) {
                if (!p.is_array() || p.size() != 2 || !p[0].is_string() || !p[1].is_number_integer() ||
                    p[1].get<int64_t>() < INT32_MIN || p[1].get<int64_t>() > INT32_MAX)
                    return fail("prefs", "an entry is [key, 32-bit whole number]");
                fr.prefs.emplace_back(p[0].get<std::string>(), static_cast<int32_t>(p[1].get<int64_t>()));
            }
        }
        r.lines_[f] = std::move(fr);
    }
    if (lineNo == 0) {
        why = file.string() + ": empty, not an input record";
        return std::nullopt;
    }
    // Without an end line the run is taken to stop after its last frame line: a last line for
    // frame 41 gives 42 frames. Later frames that had nothing to write cannot be told from the
    // file.
    if (!r.finished_) r.frames_ = lastFrame + 1;
    return r;
}

float Replay::Apply(int64_t frame) const {
    auto it = lines_.find(frame);
    // No line means that the frame had no input, no preference write and the fixed time step.
    if (it == lines_.end()) return FrameLoop::kHeadlessStep;
    const Frame& f = it->second;
    // The file keeps no order between a frame's preference writes and its input; here the writes
    // go first, so they are in place when the events are fed.
    for (auto& [key, value] : f.prefs) Prefs::SetInt(key, value);
    Viewport v = GameArea();
    for (const Frame::Event& fe : f.input) {
        InputEvent e = fe.event;
        // The reverse of EventJson: 0.5 across an area at x 50 and 200 wide becomes x 150. Key
        // events have no position to convert.
        if (IsTouch(e.kind))
            e.screen = {static_cast<float>(v.x + fe.u * v.w), static_cast<float>(v.y + fe.v * v.h)};
        Input::FeedReplayed(e);
    }
    return f.hasDt ? f.dt : FrameLoop::kHeadlessStep;
}

}  // namespace engine
