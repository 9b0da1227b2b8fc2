// Formation geometry against hand-worked values of the slot and entry formulas.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/levels/Formation.h"

namespace game {
namespace {

using engine::Vec3;

// The size check comes first because the loop indexes got by want's length. Its ASSERT returns
// from this helper alone, so the caller goes on to its next case, and the label tells which case
// failed. x and y get a tolerance for float rounding, while z must be exactly 0.
void ExpectPoints(const std::vector<Vec3>& got, const std::vector<Vec3>& want, const std::string& label) {
    ASSERT_EQ(got.size(), want.size()) << label;
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(got[i].x, want[i].x, 1e-5f) << label << " point " << i;
        EXPECT_NEAR(got[i].y, want[i].y, 1e-5f) << label << " point " << i;
        EXPECT_EQ(got[i].z, 0.0f) << label << " point " << i;
    }
}

// Fields not set here keep the defaults of InfoEnemy.
InfoEnemy Slot(int dx, int dy, int arrow) {
    InfoEnemy e;
    e.dx = dx;
    e.dy = dy;
    e.Arrow = arrow;
    return e;
}

// An odd width tells the two ways of halving apart: the real half of 7 is 3.5, the integer half is
// 3.
const FormationGrid kSeven{7, 0.8f};

TEST(FormationTest, GridConversions) {
    struct Case {
        const char* label;
        FormationGrid grid;
        bool meteor;  // GridToVector2 instead of GridToVector
        // A dis of -1 selects the grid's own spacing; other values, 0 included, are used as given.
        // Column 1, row 1 at 0.5 gives x = (1 - 3.5) * 0.5 = -1.25 and y = -0.5.
        float dx, dy, dis;
        Vec3 want;
    };
    const Case cases[] = {
        // Seven columns at 0.8: the real half 3.5 puts the columns at -2.8 .. 2.0.
        {"leftmost column", kSeven, false, 0, 0, -1, {-2.8f, 0}},
        {"rightmost column", kSeven, false, 6, 0, -1, {2.0f, 0}},
        {"rows go down", kSeven, false, 3, 2, -1, {-0.4f, -1.6f}},
        {"explicit spacing", kSeven, false, 1, 1, 0.5f, {-1.25f, -0.5f}},
        {"spacing 0 is used as given", kSeven, false, 5, 3, 0, {0, 0}},
        {"even width", {8, 0.7f}, false, 0, 1, -1, {-2.8f, -0.7f}},
        // Meteor cells: integer half (3 for 7), x unscaled, y upwards.
        {"meteor cell", kSeven, true, 0, 2, -1, {-3, 1.6f}},
        {"meteor cell, odd width truncates", {9, 0.8f}, true, 4, 1, -1, {0, 0.8f}},
        {"meteor cell, spacing 0", kSeven, true, 6, 5, 0, {3, 0}},
        {"meteor cell, explicit spacing", kSeven, true, 2, 2, 2.0f, {-1, 4}},
    };
    for (const Case& c : cases) {
        const Vec3 got =
            c.meteor ? GridToVector2(c.grid, c.dx, c.dy, c.dis) : GridToVector(c.grid, c.dx, c.dy, c.dis);
        ExpectPoints({got}, {c.want}, c.label);
    }
}

TEST(FormationTest, EntryShapes) {
    struct Case {
        const char* label;
        std::vector<Vec3> got;
        std::vector<Vec3> want;
    };
    // Shapes 1 and 2 place their points at fractions of the way from the start, mirrored or not,
    // to the slot. For shape 2 mirrored to x = 4, the way to -0.4 is -4.4 long, so the second
    // point lies at 4 - 0.2 * 4.4 = 3.12. Its y rises by 0.3 of the drop of 3.8, to 4.14.
    const Vec3 start{-4, 3, 0};
    const Vec3 slot31{-0.4f, -0.8f};  // column 3, row 1 of seven at 0.8
    // A side entry has two points on the slot's own row. From the left it begins at column -3, so
    // (-3 - 3.5) * 0.8 = -5.2; from the right at column width + 2, so (9 - 3.5) * 0.8 = 4.4.
    const Case cases[] = {
        // Side entry: column 3 of 7 still counts as the left half (3 <= 3.5).
        {"side entry, column 3 from the left", MoveDontSort(kSeven, 3, 1), {{-5.2f, -0.8f}, slot31}},
        {"side entry, column 4 from the right", MoveDontSort(kSeven, 4, 0), {{4.4f, 0}, {0.4f, 0}}},
        {"side entry, even width middle column", MoveDontSort({8, 0.7f}, 4, 2), {{-4.9f, -1.4f}, {0, -1.4f}}},
        {"side entry, even width right", MoveDontSort({8, 0.7f}, 5, 0), {{4.2f, 0}, {0.7f, 0}}},
        // Shape 2: column 3 of 7 already comes from the mirrored side (3 >= 7 div 2).
        {"shape 2, column 3 mirrored",
         MovePath2(kSeven, 3, 1, start),
         {{4, 3}, {3.12f, 4.14f}, {1.8f, 3}, {0.92f, 1.86f}, {-0.4f, 0.72f}, {-0.4f, -0.04f}, slot31}},
        {"shape 2, column 2 not mirrored",
         MovePath2(kSeven, 2, 1, start),
         {{-4, 3},
          {-3.44f, 4.14f},
          {-2.6f, 3},
          {-2.04f, 1.86f},
          {-1.2f, 0.72f},
          {-1.2f, -0.04f},
          {-1.2f, -0.8f}}},
        // Shape 1 mirrors only for Arrow exactly -1.
        {"shape 1, Arrow 1",
         MovePath1(kSeven, start, Slot(3, 1, 1)),
         {{-4, 3}, {-3.28f, 4.14f}, {-2.2f, 3}, {-1.48f, 2.62f}, {-0.76f, 1.48f}, {-0.58f, 0.72f}, slot31}},
        {"shape 1, Arrow 0 keeps the start",
         MovePath1(kSeven, start, Slot(3, 1, 0)),
         {{-4, 3}, {-3.28f, 4.14f}, {-2.2f, 3}, {-1.48f, 2.62f}, {-0.76f, 1.48f}, {-0.58f, 0.72f}, slot31}},
        {"shape 1, Arrow -1 mirrored",
         MovePath1(kSeven, start, Slot(3, 1, -1)),
         {{4, 3}, {3.12f, 4.14f}, {1.8f, 3}, {0.92f, 2.62f}, {0.04f, 1.48f}, {-0.18f, 0.72f}, slot31}},
        {"shape 1, Arrow -2 is not mirrored",
         MovePath1(kSeven, start, Slot(3, 1, -2)),
         {{-4, 3}, {-3.28f, 4.14f}, {-2.2f, 3}, {-1.48f, 2.62f}, {-0.76f, 1.48f}, {-0.58f, 0.72f}, slot31}},
        // Shape 0 works from the start relative to the root, and turns at a fixed 3 units.
        {"shape 0, Arrow 1",
         MovePath0(kSeven, {-5, 3, 0}, {0.3f, 4, 0}, Slot(3, 1, 1)),
         {{-5.3f, -1}, {3, -1}, {3, -0.8f}, slot31}},
        {"shape 0, Arrow -1",
         MovePath0(kSeven, {-5, 3, 0}, {0.3f, 4, 0}, Slot(3, 1, -1)),
         {{5.3f, -1}, {-3, -1}, {-3, -0.8f}, slot31}},
        {"shape 0, Arrow 0 collapses onto x = 0",
         MovePath0(kSeven, {-5, 3, 0}, {0.3f, 4, 0}, Slot(3, 1, 0)),
         {{0, -1}, {0, -1}, {0, -0.8f}, slot31}},
        {"shape 0, the sway phase shifts only the first point",
         MovePath0(kSeven, {-5, 3, 0}, {-0.5f, 4, 0}, Slot(3, 1, 1)),
         {{-4.5f, -1}, {3, -1}, {3, -0.8f}, slot31}},
    };
    for (const Case& c : cases) ExpectPoints(c.got, c.want, c.label);
}

// Sweeps odd and even widths over six rows, so columns on both sides of the middle are met and the
// mirrored branches run too.
TEST(FormationTest, EveryEntryEndsInItsSlot) {
    const FormationGrid grids[] = {{7, 0.8f}, {8, 0.7f}, {9, 0.75f}};
    for (const FormationGrid& grid : grids) {
        for (int dx = 0; dx < grid.width; ++dx) {
            for (int dy = 0; dy < 6; ++dy) {
                const Vec3 slot =
                    GridToVector(grid, static_cast<float>(dx), static_cast<float>(dy), kGridSpacing);
                // Alternating the sign of Arrow by column runs shapes 0 and 1 both plain and
                // mirrored.
                const InfoEnemy info = Slot(dx, dy, dx % 2 == 0 ? 1 : -1);
                const std::vector<Vec3> lists[] = {
                    MovePath0(grid, {-5, 3, 0}, {0, 4, 0}, info), MovePath1(grid, {-4.5f, 3, 0}, info),
                    MovePath2(grid, dx, dy, {-4.5f, 3, 0}), MoveDontSort(grid, dx, dy)};
                for (const auto& list : lists) {
                    // Calling back() on an empty vector is undefined, so an empty list has to end
                    // the test here.
                    ASSERT_FALSE(list.empty());
                    // The comparison is exact, without a tolerance: the last point has to be the
                    // same value as GridToVector gives, not one reached by adding up fractions.
                    EXPECT_EQ(list.back(), slot) << "width " << grid.width << " cell " << dx << "," << dy;
                }
                // Shape 2 finishes with a vertical run: its fifth and sixth points share the slot's x.
                const auto two = MovePath2(grid, dx, dy, {-4.5f, 3, 0});
                EXPECT_NEAR(two[4].x, slot.x, 1e-5f);
                EXPECT_NEAR(two[5].x, slot.x, 1e-5f);
            }
        }
    }
}

}  // namespace
}  // namespace game
