#pragma once
// Formation geometry: where a grid cell sits relative to the formation root, and the point lists along which
// grid-wave enemies fly into their cells. Pure functions; the level loader passes in the running wave's
// column count and cell spacing. Every result has z = 0 and lies in the formation root's local space.
#include <vector>

#include "engine/core/Math.h"
#include "game/levels/MapData.h"

namespace game {

struct FormationGrid {
    int width = 7;          // columns of the running wave
    float distance = 0.8f;  // cell spacing of the running wave, world units
};

// The play field: enemies inside -kFieldHalfWidth < x < kFieldHalfWidth, -kFieldHalfHeight < y <
// kFieldHalfHeight (world units) can be hit. The formation root rests at x = 0, y = kFormationY and sways
// sideways from there.
inline constexpr float kFieldHalfWidth = 3.6f;
inline constexpr float kFieldHalfHeight = 6.4f;
inline constexpr float kFormationY = 4.0f;

// A `dis` of exactly -1 means "the grid's own spacing"; any other value (0 included) is used as given.
inline constexpr float kGridSpacing = -1.0f;

// Slot of a grid enemy: ((dx - width * 0.5) * dis, -dy * dis). The real half width puts the formation half a
// cell left of the root; rows go down from y = 0.
engine::Vec3 GridToVector(const FormationGrid& grid, float dx, float dy, float dis);

// Start cell of a meteor: (dx - width div 2, dy * dis). x is not scaled by the spacing and y grows upwards.
engine::Vec3 GridToVector2(const FormationGrid& grid, float dx, float dy, float dis);

// Shape 0: across at the start height to x = 3 * Arrow, down to the row, then into the cell. `posStart` is a
// world position; `rootWorldPos` is where the formation root is when the list is built (the sway shifts it).
std::vector<engine::Vec3> MovePath0(const FormationGrid& grid, engine::Vec3 posStart,
                                    engine::Vec3 rootWorldPos, const InfoEnemy& info);

// Shape 1: a seven-point loop in tenths of the start-to-slot offset; mirrored only when Arrow is exactly -1.
std::vector<engine::Vec3> MovePath1(const FormationGrid& grid, engine::Vec3 posStart, const InfoEnemy& info);

// Shape 2: a seven-point loop that ends with a vertical run into the cell; columns from width div 2 on come
// from the mirrored side.
std::vector<engine::Vec3> MovePath2(const FormationGrid& grid, int dx, int dy, engine::Vec3 posStart);

// Side entry: from three cells beyond the left (dx <= width * 0.5) or right edge of the row into the cell.
std::vector<engine::Vec3> MoveDontSort(const FormationGrid& grid, int dx, int dy);

}  // namespace game
