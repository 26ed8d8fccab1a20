// The path graph: points at half-tile steps over the empty cells of the main tile map.

#include "world/GameArea.hpp"

#include <TileMap.hpp>

#include <cmath>

namespace pelko {

// Grid coordinates run from 0 to 2 × (columns spanned) inclusive, so the row stride is one more
// than that span: a stride equal to the span would let the last column's ids run into the next
// row and join points across rows.
void GameArea::buildPathGraph() {
    if (pathGraph.is_null()) return;
    pathGraph->clear();
    auto *tiles = godot::Object::cast_to<godot::TileMap>(tileMapLayer.get());
    godot::Vector2 tl = getTopLeftTile();
    godot::Vector2 br = getBottomRightTile();
    gridOriginX = int32_t(tl.x);
    gridOriginY = int32_t(tl.y);
    gridWidth = int32_t(2.0f * (br.x - tl.x)) + 1;
    gridHeight = int32_t(2.0f * (br.y - tl.y)) + 1;
    if (!tiles || br.x < tl.x || br.y < tl.y) {
        gridWidth = gridHeight = 0;
        return;
    }
    auto empty = [tiles](int x, int y) { return tiles->get_cell(x, y) == -1; };
    for (int y = int(tl.y); y < int(br.y); ++y) {
        for (int x = int(tl.x); x < int(br.x); ++x) {
            if (!empty(x, y)) continue;
            int gx = 2 * (x - gridOriginX), gy = 2 * (y - gridOriginY);
            addPathPoint(gx + 1, gy + 1);
            if (empty(x - 1, y - 1)) addPathPoint(gx, gy);
            if (empty(x, y - 1)) addPathPoint(gx + 1, gy);
            if (empty(x - 1, y)) addPathPoint(gx, gy + 1);
            if (empty(x + 1, y + 1)) addPathPoint(gx + 2, gy + 2);
        }
    }
}

void GameArea::addPathPoint(int a, int b) {
    int64_t id = int64_t(a) + int64_t(b) * gridWidth;
    pathGraph->add_point(id, godot::Vector3(float(a), float(b), 0), 1.0);
    // Neighbours along the row only within the row: a point at either end of a row has none there.
    if (a > 0 && pathGraph->has_point(id - 1)) pathGraph->connect_points(id, id - 1, true);
    if (a + 1 < gridWidth && pathGraph->has_point(id + 1)) pathGraph->connect_points(id, id + 1, true);
    if (pathGraph->has_point(id - gridWidth)) pathGraph->connect_points(id, id - gridWidth, true);
    if (pathGraph->has_point(id + gridWidth)) pathGraph->connect_points(id, id + gridWidth, true);
}

bool GameArea::pathPointId(godot::Vector2 position, int64_t &id) {
    double a = std::round((double(position.x) * 0.125 - gridOriginX) * 2.0);
    double b = std::round((double(position.y) * 0.125 - gridOriginY) * 2.0);
    // An end outside the grid has no point, whatever id it would alias.
    if (!std::isfinite(a) || !std::isfinite(b) || a < 0 || b < 0 || a >= gridWidth || b >= gridHeight) return false;
    id = int64_t(a) + int64_t(b) * gridWidth;
    return pathGraph.is_valid() && pathGraph->has_point(id);
}

godot::PoolVector2Array GameArea::findPath(godot::Vector2 from, godot::Vector2 to) {
    godot::PoolVector2Array path;
    int64_t fromId = 0, toId = 0;
    if (gridWidth <= 0 || !pathPointId(from, fromId) || !pathPointId(to, toId)) return path;
    godot::PoolIntArray ids = pathGraph->get_id_path(fromId, toId);
    for (int i = 0; i < ids.size(); ++i) {
        int64_t id = ids[i];
        int64_t q = id / gridWidth, r = id % gridWidth;
        path.append(godot::Vector2(float(4 * (r + 2 * int64_t(gridOriginX))), float(4 * (q + 2 * int64_t(gridOriginY)))));
    }
    return path;
}

} // namespace pelko
