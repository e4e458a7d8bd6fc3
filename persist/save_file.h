#pragma once

// The save file's text, apart from any file: the writer's bytes and a reader over memory or
// a stream, so that damaged inputs can be fed to the reader directly. Both speak plain scene
// data; what it is made from and put into lies above (app/scene_file.h).

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <streambuf>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

// Positions beyond this many pixels from the origin are unreadable numbers, so that the grid
// steps of layouts and hit tests stay inside 32 bits for any chain of klots. The writer holds
// every position inside it, so that whatever it writes reads back whole.
constexpr int32_t MAX_SAVED_POSITION = 1'000'000'000;

// The most klots a scene may have: as many as the program moves at interactive speed when
// each lies alone and they overlap, with gravity on. Piled up, a pass takes 7 ms at 2,000
// klots, 45 ms at 3,000, 255 ms at 5,000 and 0.9 s at 7,000, as many as would just fill a
// 1920 x 1040 screen; at 20,000 the first pass alone takes 22 s (bench/klot_limit_bench.cpp).
// A spawn makes at most 400, and a store never holds more than a load or a spawn into an
// empty store put there.
constexpr size_t MAX_SAVED_KLOTS = 3'000;

// The most bytes of a file that are read: five times the writer's largest file (3,000 klots
// at the position limit with every link, about 204 KB), which leaves room for an editor's
// UTF-16 and blank lines.
constexpr uint64_t MAX_SAVE_FILE_BYTES = uint64_t{1} << 20;

// Bounds that keep a hostile file from taking unbounded memory or time.
struct SaveReadLimits {
    // A text with more klots than this is no scene at all: not one of its klots is given.
    size_t maxKlots = MAX_SAVED_KLOTS;
    // Bytes past this many are not read, as if the file ended there.
    uint64_t maxBytes = MAX_SAVE_FILE_BYTES;
};

// A neighbour number that names no klot.
constexpr int32_t NO_KLOT = -1;

// The places of a klot's four neighbours in SavedKlot::links.
enum LinkSide : size_t { LINK_LEFT = 0, LINK_RIGHT = 1, LINK_ABOVE = 2, LINK_BELOW = 3 };

// One klot as a file describes it. Its neighbours are numbers of klots of the same file,
// indexed by LinkSide, and always symmetric.
struct SavedKlot {
    int32_t x = 0;
    int32_t y = 0;
    uint32_t color = 0;
    std::array<int32_t, 4> links{NO_KLOT, NO_KLOT, NO_KLOT, NO_KLOT};

    friend bool operator==(const SavedKlot&, const SavedKlot&) = default;
};

// Where and why a reading ended before the end of the text.
struct ReadStop {
    enum class Why { NotANumber, OutOfRange, EndsWithinALine, TooLong };
    Why why = Why::NotANumber;
    // Counting from 1; CR, LF and CR LF each end a line.
    uint64_t line = 0;

    friend bool operator==(const ReadStop&, const ReadStop&) = default;
};

// What a file says: the switches it sets, if any, and its klots in file order; and how much
// of it read as a scene.
struct SceneData {
    std::optional<bool> gravity;
    std::optional<bool> debugDraw;
    std::vector<SavedKlot> klots;
    // Anything at all read as the format: a header line, a klot line or the end of the klot
    // section. A text that is not recognised gives nothing.
    bool recognised = false;
    // The text read to its end: no unreadable number, no limit reached, nothing after the
    // links. An empty text is complete, and not recognised.
    bool complete = false;
    // More klots than the limit: the text is neither recognised nor complete.
    bool tooManyKlots = false;
    // What stopped the reading of a text that is not complete; none past the klot limit.
    std::optional<ReadStop> stop;
};

// The whole file for the scene, CR LF line ends; a switch the scene does not set is written
// off.
std::string formatSaveFile(const SceneData& scene);

// Reads header lines, klots and links. Header and line ends may be CR, LF or CR LF; a UTF-8
// byte-order mark is skipped, and UTF-16 with a byte-order mark is read as well.
SceneData readSaveFile(std::streambuf& text, const SaveReadLimits& limits = {});
SceneData readSaveFile(std::string_view text, const SaveReadLimits& limits = {});

// The file at path: written whole in place of the old one, or left as it was (false, and why
// in error); read, or nothing when it cannot be opened (and why in error).
bool writeSaveFile(const std::wstring& path, const SceneData& scene, std::error_code& error);
std::optional<SceneData> readSaveFileAt(const std::wstring& path, std::error_code& error);
