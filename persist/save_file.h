#pragma once

// The save file's text, apart from any file: the writer's bytes and a reader over memory or
// a stream, so that damaged inputs can be fed to the reader directly. Reading gives plain
// scene data; putting it into a store is a step of its own.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

struct KlotStore;
struct PhysicsWorld;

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

// A neighbour number that names no klot.
constexpr int32_t NO_KLOT = -1;

// One klot as a file describes it. Its neighbours are numbers of klots of the same file,
// indexed by Side (left, right, above, below), and always symmetric.
struct SavedKlot {
    int32_t x = 0;
    int32_t y = 0;
    uint32_t color = 0;
    std::array<int32_t, 4> links{NO_KLOT, NO_KLOT, NO_KLOT, NO_KLOT};
};

// What a file says: the switches it sets, if any, and its klots in file order.
struct SceneData {
    std::optional<bool> gravity;
    std::optional<bool> debugDraw;
    std::vector<SavedKlot> klots;
};

// The whole file for the store's klots and the world's switches, CR LF line ends.
std::string formatSaveFile(const KlotStore& store, const PhysicsWorld& physics);

// Reads header lines, klots and links.
SceneData readSaveFile(std::streambuf& text, const SaveReadLimits& limits = {});
SceneData readSaveFile(std::string_view text, const SaveReadLimits& limits = {});

// Appends the scene's klots to the store, linked among themselves, and sets the switches the
// scene names on the world.
void applySceneData(const SceneData& scene, KlotStore& store, PhysicsWorld& physics);

// The file at path: written whole in place of the old one, or left as it was (false); read,
// or nothing when it cannot be opened.
bool writeSaveFile(const std::wstring& path, const KlotStore& store, const PhysicsWorld& physics);
std::optional<SceneData> readSaveFileAt(const std::wstring& path);
