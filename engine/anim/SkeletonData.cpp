/*
 * Turns a skeleton's JSON into SkeletonData and shares the result between callers by path. Bones
 * are read first, then slots, then animations, because each part names things from the parts
 * before it and those names are stored as indices. Reading stops at the first bad field; what
 * survives depends on where that was: nothing for bones or slots, the set-up pose for animations.
 * Pictures are collected as paths while parsing and loaded afterwards in the same order, so the
 * stored picture indices fit both lists. The cache remembers failures as well as successes.
 */
#include "engine/anim/SkeletonData.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "engine/assets/AssetStore.h"
#include "engine/assets/Json.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

using nlohmann::json;

struct EaseName {
    const char* name;
    Ease ease;
};
// Names are matched whole and with their case, so "InQuad" is unknown. An ease needs a row here
// before a file can use it; "stepped" is not an ease but a flag on the key, handled in ReadTrack.
constexpr EaseName kEases[] = {
    {"linear", Ease::Linear},
    {"inQuad", Ease::InQuad},
    {"outQuad", Ease::OutQuad},
    {"inOutQuad", Ease::InOutQuad},
    {"inCubic", Ease::InCubic},
    {"outCubic", Ease::OutCubic},
    {"inOutCubic", Ease::InOutCubic},
    {"inSine", Ease::InSine},
    {"outSine", Ease::OutSine},
    {"inOutSine", Ease::InOutSine},
    {"inExpo", Ease::InExpo},
    {"outExpo", Ease::OutExpo},
    {"inOutExpo", Ease::InOutExpo},
    {"inBack", Ease::InBack},
    {"outBack", Ease::OutBack},
    {"inOutBack", Ease::InOutBack},
    {"inElastic", Ease::InElastic},
    {"outElastic", Ease::OutElastic},
    {"inOutElastic", Ease::InOutElastic},
    {"inBounce", Ease::InBounce},
    {"outBounce", Ease::OutBounce},
    {"inOutBounce", Ease::InOutBounce},
};

// The first bad field wins; every reader stops once `err` is set.
class Reader {
  public:
    // The string is held by reference and must start out empty: text already in it would count as
    // the first error and hide the real one.
    explicit Reader(std::string& err) : err_(err) {}
    bool ok() const { return err_.empty(); }
    // Always returns false, so a reader can report and leave in one statement. The result looks
    // like "bones[2].name: missing".
    bool Fail(const std::string& where, const std::string& what) {
        if (err_.empty()) err_ = where + ": " + what;
        return false;
    }

    // An absent member leaves `out` as it is.
    bool Number(const json& obj, const char* key, const std::string& path, float& out) {
        auto it = obj.find(key);
        if (it == obj.end()) return true;
        if (!it->is_number())
            return Fail(Join(path, key), "expected a number, got " + JsonFields::Describe(*it));
        double v = it->get<double>();
        // Checked on the double, before it is narrowed to float. Exactly 1e9 still passes, on
        // either side of zero.
        if (!std::isfinite(v) || std::fabs(v) > 1e9)
            return Fail(Join(path, key), "out of range: " + JsonFields::Describe(*it));
        out = static_cast<float>(v);
        return true;
    }
    bool String(const json& obj, const char* key, const std::string& path, std::string& out) {
        auto it = obj.find(key);
        if (it == obj.end()) return true;
        if (!it->is_string())
            return Fail(Join(path, key), "expected a string, got " + JsonFields::Describe(*it));
        out = it->get<std::string>();
        return true;
    }
    bool RequiredString(const json& obj, const char* key, const std::string& path, std::string& out) {
        // Absent, wrong type and empty get three different messages; String alone would accept an
        // absent member.
        if (!obj.contains(key)) return Fail(Join(path, key), "missing");
        if (!String(obj, key, path, out)) return false;
        if (out.empty()) return Fail(Join(path, key), "must not be empty");
        return true;
    }
    bool Colour(const json& obj, const char* key, const std::string& path, Color& out) {
        auto it = obj.find(key);
        if (it == obj.end()) return true;
        std::string where = Join(path, key);
        if (!it->is_array() || it->size() < 3 || it->size() > 4)
            return Fail(where, "expected [r, g, b] or [r, g, b, a], got " + JsonFields::Describe(*it));
        // Alpha stays 1 when only three numbers are given: [1, 0.5, 0] becomes 1, 0.5, 0, 1. The
        // output is written only after every entry has passed.
        float c[4] = {1, 1, 1, 1};
        for (size_t i = 0; i < it->size(); ++i) {
            const json& v = (*it)[i];
            if (!v.is_number() || !(v.get<double>() >= 0 && v.get<double>() <= 1))
                return Fail(where + "[" + std::to_string(i) + "]",
                            "expected a number from 0 to 1, got " + JsonFields::Describe(v));
            c[i] = v.get<float>();
        }
        out = {c[0], c[1], c[2], c[3]};
        return true;
    }
    bool Object(const json& v, const std::string& where) {
        return v.is_object() || Fail(where, "expected an object, got " + JsonFields::Describe(v));
    }
    bool Array(const json& v, const std::string& where) {
        return v.is_array() || Fail(where, "expected an array, got " + JsonFields::Describe(v));
    }

    static std::string Join(const std::string& path, const std::string& key) {
        return path.empty() ? key : path + "." + key;
    }
    static std::string At(const std::string& path, size_t i) { return path + "[" + std::to_string(i) + "]"; }

  private:
    std::string& err_;
};

std::string Seconds(float t) {
    char buf[32];
    // %g drops trailing zeros, so 1.50 is shown as "1.5 s".
    std::snprintf(buf, sizeof buf, "%g s", static_cast<double>(t));
    return buf;
}

// Returns the index of a path, adding it when it is new, so pictures used by several slots or keys
// are listed once: "a", "b", "a" give 0, 1, 0. An empty path means no picture and gives -1.
// Entries are only ever appended here, which keeps the indices handed out earlier valid.
int PictureIndex(SkeletonData& out, const std::string& path) {
    if (path.empty()) return -1;
    for (size_t i = 0; i < out.picturePaths.size(); ++i)
        if (out.picturePaths[i] == path) return static_cast<int>(i);
    out.picturePaths.push_back(path);
    return static_cast<int>(out.picturePaths.size() - 1);
}

bool ReadBones(Reader& r, const json& j, SkeletonData& out) {
    auto it = j.find("bones");
    if (it == j.end()) return r.Fail("bones", "missing");
    if (!r.Array(*it, "bones")) return false;
    if (it->empty()) return r.Fail("bones", "needs at least one bone");
    for (size_t i = 0; i < it->size(); ++i) {
        const json& b = (*it)[i];
        std::string path = Reader::At("bones", i);
        if (!r.Object(b, path)) return false;
        BoneData bone;
        if (!r.RequiredString(b, "name", path, bone.name)) return false;
        // Looked up before this bone is added, so a match is always an earlier bone.
        if (out.FindBone(bone.name) >= 0)
            return r.Fail(path + ".name", "a second bone named \"" + bone.name + "\"");
        std::string parent;
        if (!r.String(b, "parent", path, parent)) return false;
        if (!parent.empty()) {
            // Only bones already read can be found, so a parent's index is always lower than its
            // child's. This rules out cycles and a bone that is its own parent, and lets a single
            // pass in index order reach parents first. A file that lists a child before its parent
            // is refused.
            bone.parent = out.FindBone(parent);
            if (bone.parent < 0) return r.Fail(path + ".parent", "no earlier bone named \"" + parent + "\"");
        }
        if (!r.Number(b, "x", path, bone.x) || !r.Number(b, "y", path, bone.y) ||
            !r.Number(b, "rotation", path, bone.rotation) || !r.Number(b, "scaleX", path, bone.scaleX) ||
            !r.Number(b, "scaleY", path, bone.scaleY))
            return false;
        out.bones.push_back(std::move(bone));
    }
    return true;
}

bool ReadSlots(Reader& r, const json& j, SkeletonData& out) {
    auto it = j.find("slots");
    // Slots are optional, unlike bones: a skeleton without them is still good.
    if (it == j.end()) return true;
    if (!r.Array(*it, "slots")) return false;
    for (size_t i = 0; i < it->size(); ++i) {
        const json& s = (*it)[i];
        std::string path = Reader::At("slots", i);
        if (!r.Object(s, path)) return false;
        SlotData slot;
        if (!r.RequiredString(s, "name", path, slot.name)) return false;
        if (out.FindSlot(slot.name) >= 0)
            return r.Fail(path + ".name", "a second slot named \"" + slot.name + "\"");
        std::string bone, picture;
        if (!r.RequiredString(s, "bone", path, bone)) return false;
        slot.bone = out.FindBone(bone);
        if (slot.bone < 0) return r.Fail(path + ".bone", "no bone named \"" + bone + "\"");
        if (!r.String(s, "picture", path, picture)) return false;
        // An absent picture leaves the string empty, which gives -1 and adds nothing to the list.
        slot.picture = PictureIndex(out, picture);
        if (!r.Number(s, "x", path, slot.x) || !r.Number(s, "y", path, slot.y) ||
            !r.Number(s, "rotation", path, slot.rotation) || !r.Number(s, "width", path, slot.width) ||
            !r.Number(s, "height", path, slot.height) || !r.Colour(s, "color", path, slot.color))
            return false;
        // Only a negative size is refused; 0 passes.
        if (slot.width < 0) return r.Fail(path + ".width", "must not be negative");
        if (slot.height < 0) return r.Fail(path + ".height", "must not be negative");
        out.slots.push_back(std::move(slot));
    }
    return true;
}

// Reads one track's keys into `anim`; `latest` grows to the latest key time.
bool ReadTrack(Reader& r, const json& keys, const std::string& path, TrackKind kind, int target,
               SkeletonData& out, AnimationData& anim, float& latest) {
    if (!r.Array(keys, path)) return false;
    if (keys.empty()) return r.Fail(path, "needs at least one key");
    // All tracks of an animation keep their keys in one shared array, and a track records where
    // its run begins and how long it is. With 5 keys already stored, a track of 3 starts at 5 and
    // the next one at 8. The keys of a track must therefore be added without a break; the count is
    // filled in once they are all read.
    AnimTrack track{kind, target, static_cast<int>(anim.keys.size()), 0};
    float last = 0;
    for (size_t i = 0; i < keys.size(); ++i) {
        const json& k = keys[i];
        std::string kp = Reader::At(path, i);
        if (!r.Object(k, kp)) return false;
        AnimKey key;
        if (!k.contains("time")) return r.Fail(kp + ".time", "missing");
        if (!r.Number(k, "time", kp, key.time)) return false;
        if (key.time < 0) return r.Fail(kp + ".time", "must not be negative");
        // Equal times are allowed, so two keys can make a jump at one moment. SampleTrack needs
        // this non-decreasing order, and `last` is the track's latest time only because of it.
        if (i > 0 && key.time < last) return r.Fail(kp + ".time", "earlier than the key before it");
        last = key.time;
        switch (kind) {
            case TrackKind::Rotate:
                if (!r.Number(k, "value", kp, key.v[0])) return false;
                break;
            case TrackKind::Translate:
                if (!r.Number(k, "x", kp, key.v[0]) || !r.Number(k, "y", kp, key.v[1])) return false;
                break;
            case TrackKind::Scale:
                // Set before reading, so a missing axis means unscaled: a key with only "x": 2
                // gives 2 and 1.
                key.v[0] = key.v[1] = 1;
                if (!r.Number(k, "x", kp, key.v[0]) || !r.Number(k, "y", kp, key.v[1])) return false;
                break;
            case TrackKind::Color: {
                if (!k.contains("color")) return r.Fail(kp + ".color", "missing");
                Color c;
                if (!r.Colour(k, "color", kp, c)) return false;
                key.v[0] = c.r, key.v[1] = c.g, key.v[2] = c.b, key.v[3] = c.a;
                break;
            }
            case TrackKind::Picture: {
                // The member has to be there, but it may be an empty string, which gives index -1
                // and so no picture from this key on.
                if (!k.contains("picture")) return r.Fail(kp + ".picture", "missing");
                std::string pic;
                if (!r.String(k, "picture", kp, pic)) return false;
                key.picture = PictureIndex(out, pic);
                // A picture index cannot be blended with another, so the key is stepped whatever
                // its ease says. An ease given here is still checked, and a wrong name is still an
                // error.
                key.stepped = true;
                break;
            }
        }
        std::string ease;
        if (!r.String(k, "ease", kp, ease)) return false;
        if (ease == "stepped") {
            key.stepped = true;
        } else if (!ease.empty() && !EaseFromName(ease, key.ease)) {
            return r.Fail(kp + ".ease", "unknown ease \"" + ease + "\"");
        }
        anim.keys.push_back(key);
    }
    track.keyCount = static_cast<int>(keys.size());
    // Added only when every key was good. Keys left in the array by a failed track do no harm,
    // since Parse then drops the whole animation.
    anim.tracks.push_back(track);
    latest = std::max(latest, last);
    return true;
}

struct TrackName {
    const char* name;
    TrackKind kind;
};
// The order here is also the order in the error for an unknown track: "rotate, translate, scale".
constexpr TrackName kBoneTracks[] = {
    {"rotate", TrackKind::Rotate}, {"translate", TrackKind::Translate}, {"scale", TrackKind::Scale}};
constexpr TrackName kSlotTracks[] = {{"color", TrackKind::Color}, {"picture", TrackKind::Picture}};

// The "bones" or "slots" member of an animation: target name -> track name -> keys.
template <class Find, size_t N>
bool ReadTargets(Reader& r, const json& a, const char* section, const std::string& path, Find find,
                 const TrackName (&names)[N], SkeletonData& out, AnimationData& anim, float& latest) {
    auto targets = a.find(section);
    if (targets == a.end()) return true;
    std::string sp = path + "." + section;
    if (!r.Object(*targets, sp)) return false;
    for (const auto& [targetName, tracks] : targets->items()) {
        std::string tp = sp + "." + targetName;
        // The section decides how names are looked up: the caller passes FindBone or FindSlot,
        // along with the table of tracks that fit.
        int target = find(targetName);
        // The message takes its noun from the section's first letter, so a third section would
        // need its own case here.
        if (target < 0)
            return r.Fail(tp, std::string("no ") + (section[0] == 'b' ? "bone" : "slot") + " of that name");
        if (!r.Object(tracks, tp)) return false;
        for (const auto& [trackName, keys] : tracks.items()) {
            const TrackName* known = nullptr;
            std::string list;
            // Runs through the whole table even after a match, because the error below lists every
            // allowed name.
            for (const auto& n : names) {
                if (trackName == n.name) known = &n;
                list += (list.empty() ? "" : ", ") + std::string(n.name);
            }
            if (!known) return r.Fail(tp + "." + trackName, "unknown track (" + list + ")");
            if (!ReadTrack(r, keys, tp + "." + trackName, known->kind, target, out, anim, latest))
                return false;
        }
    }
    return true;
}

bool ReadAnimation(Reader& r, const json& a, const std::string& path, SkeletonData& out,
                   AnimationData& anim) {
    if (!r.Object(a, path)) return false;
    // Grows to the latest time in any track or event; the duration is measured against it below.
    float latest = 0;
    if (!ReadTargets(
            r, a, "bones", path, [&](const std::string& n) { return out.FindBone(n); }, kBoneTracks, out,
            anim, latest) ||
        !ReadTargets(
            r, a, "slots", path, [&](const std::string& n) { return out.FindSlot(n); }, kSlotTracks, out,
            anim, latest))
        return false;
    if (auto events = a.find("events"); events != a.end()) {
        std::string ep = path + ".events";
        if (!r.Array(*events, ep)) return false;
        for (size_t i = 0; i < events->size(); ++i) {
            const json& e = (*events)[i];
            std::string p = Reader::At(ep, i);
            if (!r.Object(e, p)) return false;
            AnimEvent ev;
            if (!e.contains("time")) return r.Fail(p + ".time", "missing");
            if (!r.Number(e, "time", p, ev.time) || !r.RequiredString(e, "name", p, ev.name)) return false;
            if (ev.time < 0) return r.Fail(p + ".time", "must not be negative");
            latest = std::max(latest, ev.time);
            anim.events.push_back(std::move(ev));
        }
        // Events may stand in any order in the file. The stable sort keeps file order between
        // events at the same time, so 0.5, 0.2, 0.5 ends as the second, the first, the third. An
        // AnimNote's event index refers to this sorted list.
        std::stable_sort(anim.events.begin(), anim.events.end(),
                         [](const AnimEvent& x, const AnimEvent& y) { return x.time < y.time; });
    }
    // Without a "duration" the animation ends at its latest key or event. With keys up to 1.2 and
    // an event at 1.5 it lasts 1.5; a given 2 leaves half a second after the event, and a given 1
    // is refused, because the event would lie past the end.
    anim.duration = latest;
    if (a.contains("duration")) {
        if (!r.Number(a, "duration", path, anim.duration)) return false;
        if (anim.duration < latest)
            return r.Fail(path + ".duration",
                          "shorter than its latest key or event (" + Seconds(latest) + ")");
    }
    // Reached, for example, when the only key is at time 0 and no duration is given.
    if (!(anim.duration > 0)) return r.Fail(path + ".duration", "must be greater than 0");
    return true;
}

// Made on first use, so it does not depend on the order in which statics are initialised. Each
// entry pairs the skeleton, which may be null, with the `ok` that Load reported. std::less<> lets
// a string_view be looked up without building a string. There is no lock, so Load and ClearCache
// must not run at the same time on different threads.
std::map<std::string, std::pair<std::shared_ptr<const SkeletonData>, bool>, std::less<>>& Cache() {
    static std::map<std::string, std::pair<std::shared_ptr<const SkeletonData>, bool>, std::less<>> cache;
    return cache;
}

}  // namespace

// Leaves `out` untouched when the name is unknown.
bool EaseFromName(std::string_view name, Ease& out) {
    for (const auto& e : kEases)
        if (name == e.name) {
            out = e.ease;
            return true;
        }
    return false;
}

// A linear search that gives the position in `bones`, or -1. ReadBones calls it on the half-built
// list to find parents and duplicates.
int SkeletonData::FindBone(std::string_view name) const {
    for (size_t i = 0; i < bones.size(); ++i)
        if (bones[i].name == name) return static_cast<int>(i);
    return -1;
}

int SkeletonData::FindSlot(std::string_view name) const {
    for (size_t i = 0; i < slots.size(); ++i)
        if (slots[i].name == name) return static_cast<int>(i);
    return -1;
}

int SkeletonData::FindAnimation(std::string_view name) const {
    for (size_t i = 0; i < animations.size(); ++i)
        if (animations[i].name == name) return static_cast<int>(i);
    return -1;
}

// Expects a new, empty `out` and an empty `err`: the readers append to the lists and search them
// for duplicates, so leftovers would be taken for part of this file.
SkeletonData::Read SkeletonData::Parse(const json& j, SkeletonData& out, std::string& err) {
    Reader r(err);
    if (!r.Object(j, "(top level)")) return Read::Bad;
    auto version = j.find("version");
    if (version == j.end()) {
        r.Fail("version", "missing");
        return Read::Bad;
    }
    // Only the integer 1 passes; 1.0 and "1" are refused.
    if (!version->is_number_integer() || version->get<int64_t>() != 1) {
        r.Fail("version", "expected 1, got " + JsonFields::Describe(*version));
        return Read::Bad;
    }
    // Bones must come first, since slots look them up by name. If either fails, everything read so
    // far is dropped, so a Bad result has no half-built skeleton in it.
    if (!ReadBones(r, j, out) || !ReadSlots(r, j, out)) {
        out.bones.clear();
        out.slots.clear();
        out.picturePaths.clear();
        return Read::Bad;
    }
    // The number of pictures the slots need by themselves. Animation pictures are appended after
    // them, so cutting back to this size undoes the animations without disturbing the slots'
    // indices: 3 slot pictures plus 2 from a failed animation go back to 3.
    size_t posePictures = out.picturePaths.size();
    if (auto anims = j.find("animations"); anims != j.end()) {
        bool good = r.Object(*anims, "animations");
        if (good)
            for (const auto& [name, a] : anims->items()) {
                // The JSON library keeps object members sorted by name, so animation indices
                // follow the alphabet and not the order in the file.
                AnimationData anim;
                anim.name = name;
                if (!ReadAnimation(r, a, "animations." + name, out, anim)) {
                    good = false;
                    break;
                }
                out.maxEvents = std::max(out.maxEvents, anim.events.size());
                out.animations.push_back(std::move(anim));
            }
        // One bad animation discards all of them, including those already read without error.
        if (!good) {
            out.animations.clear();
            out.maxEvents = 0;
            out.picturePaths.resize(posePictures);
            return Read::PoseOnly;
        }
    }
    return Read::Ok;
}

void SkeletonData::LoadPictures() {
    pictures.clear();
    // Keeps pictures[i] in step with picturePaths[i], which the indices in slots and keys rely on.
    for (const auto& p : picturePaths) pictures.push_back(Sprite::Load(p));
}

std::shared_ptr<const SkeletonData> SkeletonData::Load(std::string_view logical, bool& ok) {
    auto& cache = Cache();
    // A hit repeats the first outcome without reading the file or logging again, even if that
    // outcome was a failure. The key is the path as given, so two spellings of one file are two
    // entries.
    if (auto it = cache.find(logical); it != cache.end()) {
        ok = it->second.second;
        return it->second.first;
    }
    std::shared_ptr<SkeletonData> data;
    ok = false;
    if (auto j = Assets::LoadJson(logical)) {
        data = std::make_shared<SkeletonData>();
        data->file = Assets::Display(*Assets::Resolve(logical, ".json"));
        std::string err;
        Read res = Parse(*j, *data, err);
        ok = res == Read::Ok;
        if (!ok) Log::Error(data->file + ": " + err);
        // PoseOnly keeps its data although `ok` is false, so a caller may get a skeleton along
        // with a failure and must not take `ok` to mean that the pointer is set.
        if (res == Read::Bad)
            data.reset();
        else
            data->LoadPictures();
    }
    // Stored whatever the result, null included. The entry also keeps the skeleton alive when no
    // component uses it, until ClearCache.
    cache.emplace(std::string(logical), std::make_pair(std::shared_ptr<const SkeletonData>(data), ok));
    return data;
}

void SkeletonData::ClearCache() {
    // Skeletons still in use live on through their owners' pointers. The next Load of the same
    // path reads the file again and makes a separate object.
    Cache().clear();
}

}  // namespace engine
