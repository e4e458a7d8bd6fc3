#include "physics/play_outline.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace {

using Interval = std::pair<int32_t, int32_t>;

// The rows of the column [left, right) that no room covers.
std::vector<Interval> solidRowsOf(const std::vector<ScreenRect>& rooms, const ScreenRect& bounds,
                                  int32_t left, int32_t right) {
    std::vector<Interval> open;
    for (const ScreenRect& room : rooms) {
        if (room.left <= left && room.right >= right && room.top < room.bottom) {
            open.emplace_back(room.top, room.bottom);
        }
    }
    std::sort(open.begin(), open.end());
    std::vector<Interval> solid;
    int32_t from = bounds.top;
    for (const auto& [top, bottom] : open) {
        if (top > from) {
            solid.emplace_back(from, top);
        }
        from = std::max(from, bottom);
    }
    if (from < bounds.bottom) {
        solid.emplace_back(from, bounds.bottom);
    }
    return solid;
}

}  // namespace

// Columns between the rooms' side edges; a solid extends the one left of it where that column
// has the same solid rows.
PlayOutline outlineOf(const ScreenRect& bounds, std::vector<ScreenRect> rooms) {
    for (ScreenRect& room : rooms) {
        room = room.intersect(bounds);
    }
    std::vector<int32_t> edges{bounds.left, bounds.right};
    for (const ScreenRect& room : rooms) {
        if (room.left < room.right) {
            edges.push_back(room.left);
            edges.push_back(room.right);
        }
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());

    PlayOutline outline{bounds, rooms, {}};
    std::vector<ScreenRect> previous;
    for (size_t i = 0; i + 1 < edges.size(); ++i) {
        std::vector<ScreenRect> column;
        for (const auto& [top, bottom] : solidRowsOf(rooms, bounds, edges[i], edges[i + 1])) {
            column.push_back({edges[i], top, edges[i + 1], bottom});
        }
        const bool same = column.size() == previous.size() &&
                          std::equal(column.begin(), column.end(), previous.begin(),
                                     [](const ScreenRect& a, const ScreenRect& b) {
                                         return a.top == b.top && a.bottom == b.bottom;
                                     });
        if (same) {
            for (size_t k = 0; k < column.size(); ++k) {
                outline.solids[outline.solids.size() - column.size() + k].right = edges[i + 1];
            }
        } else {
            outline.solids.insert(outline.solids.end(), column.begin(), column.end());
        }
        previous = column;
    }
    return outline;
}
