#pragma once

// The save file's text, apart from any file: the writer's bytes and a reader over memory or
// a stream, so that damaged inputs can be fed to the reader directly.

#include <cstddef>
#include <cstdint>
#include <streambuf>
#include <string>
#include <string_view>

struct KlotStore;

// Bounds that keep a hostile file from taking unbounded memory or time. Both lie far above
// any real scene (a first start makes 261 klots, a few kilobytes).
struct SaveReadLimits {
    // A klot line past this many klots ends the reading: the klots before it stay, and
    // nothing after it (no link) is read.
    size_t maxKlots = 1'000'000;
    // Bytes past this many are not read, as if the file ended there.
    uint64_t maxBytes = uint64_t{256} << 20;
};

// Positions beyond this many pixels from the origin are taken as unreadable numbers, so
// that the grid steps of layouts and hit tests stay inside 32 bits for any chain of klots.
constexpr int32_t MAX_SAVED_POSITION = 1'000'000'000;

// The whole file for the store's klots and the physics world's switches, CR LF line ends.
std::string formatSaveFile(const KlotStore& store);

// Reads header lines, klots and links into the store (klots appended, links only among the
// klots of this text), applying the header switches to the physics world as it goes.
void readSaveFile(KlotStore& store, std::streambuf& text, const SaveReadLimits& limits = {});
void readSaveFile(KlotStore& store, std::string_view text, const SaveReadLimits& limits = {});
