#pragma once
// The autopilot (--bot): plays as a player would, through the same touch input a finger gives. It walks the
// menus by pressing buttons, rests a finger on the ship (normal speed) and steers it: under the formation to
// shoot, away from what would hit it in the next moments (drops, enemy shots, divers, missiles, meteors, boss
// patterns, threaded by the clear room each move leaves), towards coins and weapons, and it fires the screen
// bomb when no way out is left. After a game over it takes a free continue when one is offered, else it
// restarts. It reads the scene to decide, never touches the game's state: everything it does goes in as
// touches. Same seed, same run.
#include <array>
#include <cstdint>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Node.h"

namespace engine {
class Collider2D;
}

namespace game {

class Enemy;

class Bot : public engine::Behaviour<Bot> {
  public:
    // Set from the command line before the scene is built; the scene then carries a Bot.
    static inline bool enabled = false;
    // Continues are taken only when allowed (balance runs count a death as a lost attempt instead).
    static inline bool allowContinue = true;

    // What the run went through, for the state dump and the balance report.
    struct Stats {
        int deaths = 0;          // game-over panels seen
        int continues = 0;       // continues taken
        int restarts = 0;        // restarts pressed after a game over
        int bombs = 0;           // screen bombs fired
        int levelsWon = 0;       // level-complete panels seen
        int hits = 0;            // hits that destroyed the ship
        int diveHits = 0;        // of them: an enemy's body (a dive, an entry flight, a wreck)
        int shotHits = 0;        // of them: an aimed shot, a missile or a boss projectile
        int dropHits = 0;        // of them: a falling egg or dropping
        int64_t playFrames = 0;  // frames steered in play
        // The last frame the attempt got further than before (a wave, a kill, a win), and the most frames
        // between two such moments so far.
        int64_t lastProgressFrame = 0;
        int64_t longestQuiet = 0;
        bool handed = false;  // a script handed it the finger or took it back at some point of the run
        void Progress(int64_t frame);
    };
    static const Stats& stats();
    static void ResetStats();
    // A script hands it the finger or takes it back: the dump keeps its tally from then on, also while a
    // script has the finger.
    static void NoteHanded();

    // Taking over mid-run from another hand (a script's `bot on`): a first look at the screen shown before
    // its first press, as at the start.
    void TakeOver();
    // Giving the finger back (`bot off`): a held finger and a tap's pending release lift now, not next frame.
    void LetGo();

    // The finger's view of the field, public for tests: where the ship should be next, given the threats.
    enum class Kind { Body, Shot, Drop };
    static constexpr float kMargin = 0.16f;         // how close is too close, beyond the two shapes
    static constexpr float kPatternMargin = 0.06f;  // ... for a boss pattern's slow, straight shots
    struct Threat {
        engine::Vec2 pos, vel, half;  // world units, units per second, half extents
        Kind kind = Kind::Body;
        float homing = 0;   // a missile's speed: it steers at the ship instead of flying straight on
        float life = 3.0f;  // a missile's seconds of flight left
        float margin = kMargin;
        float accel = 0;  // along its heading, units per second per second (a boss's speeding shots)
        // Where it is `t` seconds on, flying straight.
        engine::Vec2 At(float t) const;
    };
    struct Lure {
        engine::Vec2 pos;
        float weight = 1;
    };
    // A slice of the ship's hull across its height, from its centre: a shot that meets the nose's narrow
    // slice misses the wide wings below.
    struct Band {
        float y0, y1, x0, x1;
    };
    static constexpr int kBands = 4;
    struct Field {
        engine::Vec2 ship{};
        engine::Vec2 shipHalf{0.3f, 0.3f};
        std::vector<Band> hull;  // the ship's outline in bands (empty: its box)
        float floor = kMinY;     // the lowest the finger can take the ship now (higher above an ad banner)
        std::vector<Threat> threats;
        std::vector<Lure> lures;  // pickups worth taking
        float aimX = 0;           // under what to shoot
        bool hasAim = false;
        int kills = 0;         // enemies seen starting to die in this look
        bool pinning = false;  // missiles or a boss's pattern fly: a wall is a trap
        bool pattern = false;  // a boss's pattern flies: its fans spread wide, a bottom corner is a trap
        engine::Vec2 keep{};   // the target chosen in the last look
        bool hasKeep = false;
    };
    // Seconds of the coming moment a ship moving to `to` (at the finger's speed) would overlap a threat; 0
    // when it stays clear. Earlier hits weigh more. Straight threats are looked at for `straightUntil`
    // seconds at most.
    static float Danger(const Field& f, engine::Vec2 to, float until = 1e30f, float straightUntil = 1e30f);
    // Seconds until the first threat would meet a ship going to `to` (a large number when none does).
    static float FirstHit(const Field& f, engine::Vec2 to);
    // How hard the homing missiles would press a ship going to `to` over the rest of their flight (0: none
    // comes near).
    static float Chased(const Field& f, engine::Vec2 to);
    // The clear room a ship going to `to` keeps over the coming moment while a boss's pattern flies: 0 when
    // every way on from where its first slice ends is caught within the look, 1 when room enough stays clear
    // in every slice. `alive`, when given, gets the seconds until no clear place is left to it.
    static float Room(const Field& f, engine::Vec2 to, float* alive = nullptr);
    static engine::Vec2 ChooseTarget(const Field& f);
    // The bands of the ship's outline a shot is tested against (its box when the outline is not known).
    static std::vector<Band> Hull(const Field& f);
    // Whether a threat at `at` meets the ship at `ship`.
    static bool Touches(const Field& f, const Threat& th, engine::Vec2 at, engine::Vec2 ship);
    // Whatever way the ship goes to `target`, something the bomb clears hits it within a moment.
    static bool Cornered(const Field& f, engine::Vec2 target);
    // The field as seen this frame (speeds from what it saw the frame before). Public so that other hands can
    // play from the same eyes (a test drives a gamepad's stick towards ChooseTarget).
    Field Look();

    static constexpr float kFingerSpeed = 12.0f;  // world units per real second, a brisk but human drag
    static constexpr float kHorizon = 1.0f;       // seconds looked ahead
    // Where the finger takes the ship: the ship's own rectangle, kept below the formation's lowest rows.
    static constexpr float kMinX = -3.1f, kMaxX = 3.1f, kMinY = -4.9f, kMaxY = -0.8f;
    // The threat that most likely destroyed a ship that stood at `ship`: the one whose shape came nearest.
    static const Threat* Culprit(const Field& f);

  protected:
    void OnFrame() override;
    static float HitTime(const Field& f, const Threat& th, engine::Vec2 to, float until = 1e30f);
    static engine::Vec2 TwoLegs(const Field& f, float danger);
    // The best place to go, and (while a pattern flies) how long the room it leaves lasts.
    static engine::Vec2 Choose(const Field& f, float* alive);

  private:
    enum class BombStep { None, Lifted, Pressed };

    void Menus();
    void Play();
    void Lift();
    bool Press(std::string_view button);  // presses the centre of an active, interactable button
    void Tap(engine::Vec2 world);
    void NoteProgress();
    void NoteHit();

    bool fingerDown_ = false;
    engine::Vec2 finger_{};        // world
    engine::Vec2 pressOffset_{};   // from the ship to the finger, as pressed
    bool releasePending_ = false;  // a tap's release goes in the next frame
    engine::Vec2 releaseAt_{};     // screen
    int64_t waitUntil_ = 60;       // the frame of the next menu press: a first look, then a pause per press
    BombStep bomb_ = BombStep::None;
    int64_t bombAgainAt_ = 0;  // the first frame a new bomb may be pressed
    bool triedContinue_ = false;
    bool sawGameOver_ = false, sawComplete_ = false;
    Field last_;  // what the finger saw in the last frame of play
    bool shipAlive_ = false;
    int furthestWave_ = 0, lastMap_ = -1;
    float lowestBossHealth_ = -1;
    struct Track {
        engine::Vec2 pos, vel;
        float since = 0;  // seconds since it last moved
        float age = 0;    // seconds since first seen
        // Where it was in the last frames (a ring, oldest at `next` once full), for the speed over a whole
        // number of physics steps.
        static constexpr int kFrames = 6;
        std::array<engine::Vec2, kFrames> was{};
        std::array<float, kFrames> wasAge{};
        std::array<float, kFrames> wasSpeed{};
        float accel = 0;  // how fast its speed grows
        int next = 0, count = 0;
    };
    struct Seen {
        const engine::Collider2D* collider;
        Track track;
    };
    // Last frame's tracks and this frame's, each sorted by collider, swapped at the end of a look: once they
    // have grown to the most colliders in view, a frame's look allocates nothing for them.
    std::vector<Seen> lastPos_, seen_;
    std::vector<engine::Collider2D*> found_;
    const Track* LastTrack(const engine::Collider2D* c) const;  // last frame's, if it was seen
    engine::Vec2 target_{};
    bool hasTarget_ = false;
    std::unordered_set<const Enemy*> dying_;
};

}  // namespace game
