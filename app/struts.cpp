#include "app/struts.h"

#include <algorithm>
#include <cstddef>

namespace {

constexpr size_t PARTIAL_ITEMS = 12;
constexpr size_t FULL_ITEMS = 4;

bool meets(const ScreenRect& a, const ScreenRect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The monitor's area with the strut's edge moved in to where the strut ends.
ScreenRect cutBy(const ScreenRect& area, const Strut& strut) {
    ScreenRect cut = area;
    switch (strut.edge) {
        case ScreenEdge::Left:
            cut.left = std::max(area.left, strut.area.right);
            break;
        case ScreenEdge::Right:
            cut.right = std::min(area.right, strut.area.left);
            break;
        case ScreenEdge::Top:
            cut.top = std::max(area.top, strut.area.bottom);
            break;
        case ScreenEdge::Bottom:
            cut.bottom = std::min(area.bottom, strut.area.top);
            break;
    }
    return cut;
}

}  // namespace

std::vector<Strut> strutsOf(const std::vector<unsigned long>& items, int32_t screenWidth,
                            int32_t screenHeight) {
    if (items.size() != PARTIAL_ITEMS && items.size() != FULL_ITEMS) {
        return {};
    }
    const bool partial = items.size() == PARTIAL_ITEMS;
    // Items are unsigned on the wire; a size beyond the screen is clamped to it.
    const auto item = [&](size_t i, int32_t limit) {
        return static_cast<int32_t>(
            std::min<unsigned long>(items[i], static_cast<unsigned long>(limit)));
    };
    // The span of edge i along a side `length` long: [first, last + 1), the whole side for
    // _NET_WM_STRUT.
    const auto span = [&](size_t edge, int32_t length) {
        if (!partial) {
            return std::pair{0, length};
        }
        return std::pair{item(4 + 2 * edge, length), item(5 + 2 * edge, length - 1) + 1};
    };
    std::vector<Strut> struts;
    const int32_t left = item(0, screenWidth);
    const int32_t right = item(1, screenWidth);
    const int32_t top = item(2, screenHeight);
    const int32_t bottom = item(3, screenHeight);
    const auto [leftFrom, leftTo] = span(0, screenHeight);
    const auto [rightFrom, rightTo] = span(1, screenHeight);
    const auto [topFrom, topTo] = span(2, screenWidth);
    const auto [bottomFrom, bottomTo] = span(3, screenWidth);
    const Strut all[] = {
        {ScreenEdge::Left, {0, leftFrom, left, leftTo}},
        {ScreenEdge::Right, {screenWidth - right, rightFrom, screenWidth, rightTo}},
        {ScreenEdge::Top, {topFrom, 0, topTo, top}},
        {ScreenEdge::Bottom, {bottomFrom, screenHeight - bottom, bottomTo, screenHeight}},
    };
    for (const Strut& strut : all) {
        if (strut.area.right > strut.area.left && strut.area.bottom > strut.area.top) {
            struts.push_back(strut);
        }
    }
    return struts;
}

std::vector<ScreenRect> workAreasLeftBy(const std::vector<Strut>& struts,
                                        const std::vector<ScreenRect>& monitors) {
    std::vector<ScreenRect> areas;
    for (const ScreenRect& monitor : monitors) {
        ScreenRect area = monitor;
        for (const Strut& strut : struts) {
            const ScreenRect cut = cutBy(area, strut);
            if (meets(strut.area, monitor) && cut.right > cut.left && cut.bottom > cut.top) {
                area = cut;
            }
        }
        areas.push_back(area);
    }
    return areas;
}
