/*
 * Turns grid cells into positions and builds the fly-in point lists. The path builders take their
 * end point from Slot, so a flight ends exactly on the cell that GridToVector gives for the grid's
 * own spacing.
 */
#include "game/levels/Formation.h"

namespace game {

using engine::Vec3;

namespace {

float Spacing(const FormationGrid& grid, float dis) {
    return dis == kGridSpacing ? grid.distance : dis;
}

Vec3 Slot(const FormationGrid& grid, int dx, int dy) {
    return GridToVector(grid, static_cast<float>(dx), static_cast<float>(dy), grid.distance);
}

}  // namespace

Vec3 GridToVector(const FormationGrid& grid, float dx, float dy, float dis) {
    const float d = Spacing(grid, dis);
    // With width 7 and spacing 0.8, column 0 lies at x -2.8 and column 6 at 2.0.
    return {(dx - static_cast<float>(grid.width) * 0.5f) * d, -dy * d, 0.0f};
}

Vec3 GridToVector2(const FormationGrid& grid, float dx, float dy, float dis) {
    const float d = Spacing(grid, dis);
    // The division is whole: width 7 takes off 3, not 3.5.
    return {dx - static_cast<float>(grid.width / 2), dy * d, 0.0f};
}

std::vector<Vec3> MovePath0(const FormationGrid& grid, Vec3 posStart, Vec3 rootWorldPos,
                            const InfoEnemy& info) {
    const Vec3 g = Slot(grid, info.dx, info.dy);
    const Vec3 v = posStart - rootWorldPos;
    const float a = static_cast<float>(info.Arrow);
    // Arrow multiplies x, so -1 mirrors the entry and 0 would put the first three points at x 0.
    return {{v.x * a, v.y, 0.0f}, {3.0f * a, v.y, 0.0f}, {3.0f * a, g.y, 0.0f}, g};
}

std::vector<Vec3> MovePath1(const FormationGrid& grid, Vec3 posStart, const InfoEnemy& info) {
    const Vec3 g = Slot(grid, info.dx, info.dy);
    Vec3 s{posStart.x, posStart.y, 0.0f};
    if (info.Arrow == -1) s.x = -s.x;
    const float a = (g.x - s.x) / 10.0f;
    const float b = (g.y - s.y) / 10.0f;
    // For a start at (0, 0) and a slot at (10, 10) the points are (0, 0), (2, -3), (5, 0), (7, 1),
    // (9, 4), (9.5, 6) and (10, 10).
    return {s,
            s + Vec3{2 * a, -3 * b},
            s + Vec3{5 * a, 0},
            s + Vec3{7 * a, b},
            g - Vec3{a, 6 * b},
            g - Vec3{0.5f * a, 4 * b},
            g};
}

std::vector<Vec3> MovePath2(const FormationGrid& grid, int dx, int dy, Vec3 posStart) {
    const Vec3 g = Slot(grid, dx, dy);
    Vec3 s{posStart.x, posStart.y, 0.0f};
    if (dx >= grid.width / 2) s.x = -s.x;
    const float a = (g.x - s.x) / 10.0f;
    const float b = (g.y - s.y) / 10.0f;
    return {s,
            s + Vec3{2 * a, -3 * b},
            s + Vec3{5 * a, 0},
            s + Vec3{7 * a, 3 * b},
            s + Vec3{10 * a, 6 * b},
            s + Vec3{10 * a, 8 * b},
            g};
}

std::vector<Vec3> MoveDontSort(const FormationGrid& grid, int dx, int dy) {
    const Vec3 g = Slot(grid, dx, dy);
    const Vec3 offset{3.0f * grid.distance, 0.0f, 0.0f};
    const float fy = static_cast<float>(dy);
    // With width 7, columns 0 to 3 enter from the left and 4 to 6 from the right.
    const Vec3 first =
        static_cast<float>(dx) <= static_cast<float>(grid.width) * 0.5f
            ? GridToVector(grid, 0.0f, fy, kGridSpacing) - offset
            : GridToVector(grid, static_cast<float>(grid.width - 1), fy, kGridSpacing) + offset;
    return {first, g};
}

}  // namespace game
