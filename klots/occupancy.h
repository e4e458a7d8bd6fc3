#pragma once

#include "physics/pixel_point.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

struct Klot;

// Where a klot's box reaches from its face corner: 7 pixels left, 14 right, 9.25 up and 16.25
// down (assembly_bodies.cpp, bodyPointFor), and about one pixel more for the skin Box2D 2.4
// gives every polygon.
constexpr int32_t BOX_LEFT = 8;
constexpr int32_t BOX_RIGHT = 15;
constexpr int32_t BOX_TOP = 10;
constexpr int32_t BOX_BOTTOM = 17;

// The boxes of the klots placed so far, so that an assembly brought to a new place can be put
// where its boxes overlap none: Box2D pushes overlapping boxes apart for as long as they
// overlap, and a heap of them shuffles without rest.
class Occupancy {
public:
    // Every klot of the assembly, moved by (dx, dy).
    void add(const std::vector<Klot*>& assembly, int64_t dx = 0, int64_t dy = 0);
    bool overlaps(const std::vector<Klot*>& assembly, int64_t dx, int64_t dy) const;

private:
    // Face corners by a grid of cells larger than a box, so that a box meets boxes of its own
    // cell and the eight around it only.
    std::unordered_map<uint64_t, std::vector<PixelPoint>> cells_;
};
