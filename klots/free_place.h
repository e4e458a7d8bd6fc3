#pragma once

#include "physics/pixel_point.h"

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

class BodySet;
struct Klot;
struct KlotStore;
struct PlayArea;

// The places an area leaves an assembly among the klots placed in it so far, pixel by pixel
// over the area's bounds: where each klot's box is inside the area, where it would touch a
// placed box, and where its face would lie deep inside a placed face.
class FreePlaces {
public:
    explicit FreePlaces(const PlayArea& area);

    void add(const std::vector<Klot*>& assembly);
    // Every klot's box inside the area, clear of its solids.
    bool inside(const std::vector<Klot*>& assembly) const;
    // A face deep inside a placed one: 4 pixels or more across and down.
    bool overlapsDeeply(const std::vector<Klot*>& assembly) const;
    // Moved by `by`, every box is inside and touches no placed box.
    bool fitsAt(const std::vector<Klot*>& assembly, PixelPoint by) const;
    // The nearest shift, other than none, at which the assembly fits: square rings around its
    // place, 4 pixels apart, nearest first.
    std::optional<PixelPoint> nearestFit(const std::vector<Klot*>& assembly);

private:
    uint8_t at(int64_t x, int64_t y) const;
    // Every pixel less than w across and h down from (x, y), on either side.
    void mark(int64_t x, int64_t y, int32_t w, int32_t h, uint8_t bit);

    ScreenRect bounds_;
    int32_t width_;
    int32_t height_;
    int32_t lastRing_;
    std::vector<uint8_t> marks_;
    // Assemblies of one size piled on one spot search from the same place: the rings found
    // full for an earlier one are full, or nearly, for the later ones too.
    std::unordered_map<int64_t, int32_t> firstOpenRing_;
};

// Every klot of the assembly moved by (dx, dy), positions kept within 32 bits; their bodies
// gathered for the caller to release.
void moveAssembly(const std::vector<Klot*>& assembly, int64_t dx, int64_t dy, BodySet& bodies);

// Moves apart assemblies whose klots sit inside klots of others, as a file or a spawn may
// place them: in store order, each assembly whose faces overlap one placed before it by 4 pixels or
// more across and down goes, whole, to the nearest place inside the area where no box of its klots
// touches a box placed before. One that finds no such place stays where it is. The moved
// assemblies' bodies are released for the next update to build anew. True when any moved.
bool moveApartOverlaps(KlotStore& store, const PlayArea& area);
