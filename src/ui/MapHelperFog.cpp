// The fog: cleared around the player, asked about by position, and kept in the saved game as
// the list of cleared pixels.

#include "ui/MapHelper.hpp"

#include "core/Calls.hpp"
#include "core/PelkoNative.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace pelko {

namespace {

const godot::Color kClear(0, 0, 0, 0);

godot::Object *currentArea() {
    PelkoNative *root = PelkoNative::instance();
    return root ? root->getArea() : nullptr;
}

// One record entry, "(column, row)": the first and last characters dropped, the rest split at
// its first comma, each part read as the engine reads a whole number. The saved game is outside
// input: an entry too short to hold both, without a comma, or with a number past what a pixel
// coordinate holds is no entry.
bool parseEntry(const godot::String &entry, int64_t &column, int64_t &row) {
    if (entry.length() < 2) return false;
    godot::String inner = entry.substr(1, entry.length() - 2);
    int comma = inner.find(",");
    if (comma < 0) return false;
    column = inner.substr(0, comma).to_int();
    row = inner.substr(comma + 1).to_int();
    auto fits = [](int64_t v) {
        return v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max();
    };
    return fits(column) && fits(row);
}

godot::String entryOf(int64_t column, int64_t row) {
    return "(" + godot::String::num_int64(column) + ", " + godot::String::num_int64(row) + ")";
}

} // namespace

godot::String MapHelper::fogKey(godot::Object *area) const {
    return godot::String(callByName(area, "getAreaName")) + "_fog";
}

void MapHelper::revealAround(const godot::Vector2 &playerPosition) {
    if (!cellSizeUsable()) return;
    godot::Vector2 cell = playerPosition / cellSize;
    godot::Vector2 screen = godot::Vector2(godot::real_t(baseWidth), godot::real_t(baseHeight)) / cellSize;
    double hx = std::round(screen.x * 0.5);
    double hy = std::round(screen.y * 0.5);
    // Only the part of the rectangle inside the image is walked: a far-off or huge rectangle costs
    // no more than the image, and a NaN bound walks nothing.
    double rowFrom = std::max(std::trunc(cell.y - hy) - originY, 0.0);
    double rowTo = std::min(std::trunc(cell.y + hy) - originY, double(mapHeight));
    double columnFrom = std::max(std::trunc(cell.x - hx) - originX, 0.0);
    double columnTo = std::min(std::trunc(cell.x + hx) - originX, double(mapWidth));
    if (!(rowFrom < rowTo) || !(columnFrom < columnTo)) return;
    imageFog->lock();
    for (int64_t py = int64_t(rowFrom); py < int64_t(rowTo); ++py)
        for (int64_t px = int64_t(columnFrom); px < int64_t(columnTo); ++px) imageFog->set_pixel(px, py, kClear);
    imageFog->unlock();
    if (textureFog.is_valid()) textureFog->set_data(imageFog);
}

bool MapHelper::isPositionDiscovered(godot::Vector2 position) {
    if (!hasMap() || !cellSizeUsable()) return false;
    godot::Vector2 q = position / cellSize;
    if (!(std::fabs(q.x) < 1e15) || !(std::fabs(q.y) < 1e15)) return false;
    int64_t px = int64_t(std::trunc(q.x)) - originX;
    int64_t py = int64_t(std::trunc(q.y)) - originY;
    if (px < 0 || py < 0 || px >= mapWidth || py >= mapHeight) return false;
    imageFog->lock();
    godot::Color c = imageFog->get_pixel(px, py);
    imageFog->unlock();
    return isRevealed(c);
}

void MapHelper::saveData() {
    // Before the fog is built its blank image would read as the whole map discovered.
    if (!hasMap() || !fogBuilt) return;
    godot::Object *area = currentArea();
    if (!area) return;
    godot::Array revealed;
    imageFog->lock();
    for (int32_t py = 0; py < mapHeight; ++py)
        for (int32_t px = 0; px < mapWidth; ++px)
            if (isRevealed(imageFog->get_pixel(px, py))) revealed.append(entryOf(px, py));
    imageFog->unlock();
    callByName(data.get(), "setGameData", fogKey(area), revealed);
}

void MapHelper::loadData() {
    if (!hasMap()) return;
    godot::Object *area = currentArea();
    godot::Object *store = data.get();
    if (!area || !store) return;
    godot::String key = fogKey(area);
    if (!bool(callByName(store, "hasGameData", key))) return;
    godot::Array entries = callByName(store, "getGameData", key);
    imageFog->lock();
    for (int64_t i = 0, n = entries.size(); i < n; ++i) {
        int64_t column, row;
        if (parseEntry(godot::String(entries[int(i)]), column, row)) setPixelChecked(imageFog, column, row, kClear);
    }
    imageFog->unlock();
    if (textureFog.is_valid()) textureFog->set_data(imageFog);
    lastPlayerPosition = godot::Vector2(0, 0);
}

} // namespace pelko
