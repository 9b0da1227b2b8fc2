#pragma once
// A skeleton file as read (the format is in engine/anim/README.md): immutable after loading and shared by
// every SkeletonAnim that loads the same path. Names are resolved to indices here so that sampling never
// looks anything up by name.
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/flow/Tween.h"
#include "engine/render/Sprite.h"

namespace engine {

struct BoneData {
    std::string name;
    int parent = -1;  // always an earlier bone
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;
};

struct SlotData {
    std::string name;
    int bone = 0;
    int picture = -1;  // index into SkeletonData::pictures; -1 draws nothing
    float x = 0, y = 0, rotation = 0;
    float width = 0, height = 0;  // 0: the picture's own size
    Color color{};
};

enum class TrackKind : uint8_t { Rotate, Translate, Scale, Color, Picture };

struct AnimKey {
    float time = 0;
    float v[4] = {0, 0, 0, 0};  // rotate: v[0]; translate, scale: v[0], v[1]; colour: r g b a
    int picture = -1;           // picture keys
    Ease ease = Ease::Linear;
    bool stepped = false;
};

struct AnimTrack {
    TrackKind kind = TrackKind::Rotate;
    int target = 0;  // bone index (rotate, translate, scale) or slot index (colour, picture)
    int firstKey = 0, keyCount = 0;
};

struct AnimEvent {
    float time = 0;
    std::string name;
};

struct AnimationData {
    std::string name;
    float duration = 0;
    std::vector<AnimTrack> tracks;
    std::vector<AnimKey> keys;
    std::vector<AnimEvent> events;  // by time, file order for equal times
};

struct SkeletonData {
    std::string file;  // the path shown in messages, e.g. "assets/anims/Walker.json"
    std::vector<BoneData> bones;
    std::vector<SlotData> slots;
    std::vector<std::string> picturePaths;
    std::vector<SpriteRef> pictures;  // loaded with the skeleton, parallel to picturePaths
    std::vector<AnimationData> animations;
    size_t maxEvents = 0;  // the most events of any animation

    int FindBone(std::string_view name) const;
    int FindSlot(std::string_view name) const;
    int FindAnimation(std::string_view name) const;

    // Result of reading: everything, only the set-up pose (the bones and slots were good, an animation was
    // not: no animations are kept), or nothing usable.
    enum class Read { Ok, PoseOnly, Bad };
    // Fills `out` from a parsed file; `err` gets the first bad field ("bones[2].parent: ..."). Pictures are
    // not loaded (LoadPictures does).
    static Read Parse(const nlohmann::json& j, SkeletonData& out, std::string& err);
    void LoadPictures();

    // Reads "anims/Name" through the asset store once per path and shares the result. Null when nothing is
    // usable; `ok` is false when the file was bad in any way (one error was logged, the first time only).
    static std::shared_ptr<const SkeletonData> Load(std::string_view logical, bool& ok);
    static void ClearCache();
};

// "inOutSine" -> Ease::InOutSine; false for an unknown name. "stepped" is not a tween ease.
bool EaseFromName(std::string_view name, Ease& out);

}  // namespace engine
