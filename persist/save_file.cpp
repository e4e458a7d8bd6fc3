#include "persist/save_file.h"

#include "persist/file_access.h"
#include "persist/text_bytes.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <limits>
#include <system_error>
#include <vector>

namespace {

// One line at a time, so that the text grows by one append per line.
class LineWriter {
public:
    template <typename Number>
    LineWriter& number(Number value) {
        end_ = std::to_chars(end_, line_ + sizeof line_, value).ptr;
        return *this;
    }
    LineWriter& text(std::string_view piece) {
        for (char c : piece) {
            *end_++ = c;
        }
        return *this;
    }
    void endLine(std::string& out) {
        text("\r\n");
        out.append(line_, end_);
        end_ = line_;
    }

private:
    // Five numbers of at most 20 characters, their spaces and the line end.
    char line_[128];
    char* end_ = line_;
};

// Reads the text as a C++ stream in the C locale reads it with >>: blanks and line ends are
// skipped before a number, which is an optional sign and decimal digits; a number that
// cannot be read, or does not fit its field, fails this read and every later one.
class SaveReader {
public:
    SaveReader(std::streambuf& text, uint64_t maxBytes) : bytes_(text, maxBytes), buffer_(CHUNK) {}

    static constexpr int END = -1;

    int peek() {
        if (at_ == end_ && !refill()) {
            return END;
        }
        return static_cast<unsigned char>(*at_);
    }

    // CR, LF and CR LF each end a line.
    void advance() {
        const char c = *at_++;
        if ((c == '\n' && !afterCr_) || c == '\r') {
            ++line_;
        }
        afterCr_ = c == '\r';
    }

    void fail(ReadStop::Why why) {
        if (!failed_) {
            stop_ = ReadStop{why, line_ + 1};
        }
        failed_ = true;
        at_ = end_;
    }

    // Why the reading failed, if it did.
    const std::optional<ReadStop>& stop() const { return stop_; }

    // Whether nothing but blanks is left, and everything before was read.
    bool atCleanEnd() {
        skipBlanks();
        return peek() == END && !failed_ && !bytes_.cutShort();
    }

    // A non-blank character.
    bool readChar(int& c) {
        skipBlanks();
        c = peek();
        if (c == END) {
            fail(endWhy());
            return false;
        }
        advance();
        return true;
    }

    template <typename Number>
    bool readNumber(Number& value, int64_t lowest, int64_t highest) {
        skipBlanks();
        bool negative = false;
        if (int c = peek(); c == '+' || c == '-') {
            negative = c == '-';
            advance();
        }
        const uint64_t limit =
            negative ? static_cast<uint64_t>(-(lowest + 1)) + 1 : static_cast<uint64_t>(highest);
        uint64_t magnitude = 0;
        bool anyDigit = false;
        for (int c = peek(); c >= '0' && c <= '9'; c = peek()) {
            magnitude = magnitude * 10 + static_cast<uint64_t>(c - '0');
            if (magnitude > limit) {
                fail(ReadStop::Why::OutOfRange);
                return false;
            }
            anyDigit = true;
            advance();
        }
        if (!anyDigit) {
            fail(peek() == END ? endWhy() : ReadStop::Why::NotANumber);
            return false;
        }
        value = negative ? static_cast<Number>(-static_cast<int64_t>(magnitude))
                         : static_cast<Number>(magnitude);
        return true;
    }

    bool readInt(int32_t& value) {
        return readNumber(value, std::numeric_limits<int32_t>::min(),
                          std::numeric_limits<int32_t>::max());
    }

    bool readPosition(int32_t& value) {
        return readNumber(value, -MAX_SAVED_POSITION, MAX_SAVED_POSITION);
    }

    // A minus sign makes a colour unreadable ("-0" aside): it is no unsigned number.
    bool readColour(uint32_t& value) {
        return readNumber(value, 0, std::numeric_limits<uint32_t>::max());
    }

    // The rest of the line, its line end included: CR, LF or CR LF.
    void skipLine() {
        for (int c = peek(); c != END; c = peek()) {
            advance();
            if (c == '\n') {
                return;
            }
            if (c == '\r') {
                if (peek() == '\n') {
                    advance();
                }
                return;
            }
        }
    }

private:
    static bool isBlank(int c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
    }

    void skipBlanks() {
        while (isBlank(peek())) {
            advance();
        }
    }

    ReadStop::Why endWhy() const {
        return bytes_.cutShort() ? ReadStop::Why::TooLong : ReadStop::Why::EndsWithinALine;
    }

    // The text comes in chunks, so that no file is held whole in memory.
    static constexpr size_t CHUNK = size_t{1} << 16;

    bool refill() {
        if (failed_) {
            return false;
        }
        const size_t got = bytes_.read(buffer_.data(), buffer_.size());
        if (got == 0) {
            return false;
        }
        at_ = buffer_.data();
        end_ = at_ + got;
        return true;
    }

    TextBytes bytes_;
    std::vector<char> buffer_;
    const char* at_ = nullptr;
    const char* end_ = nullptr;
    bool failed_ = false;
    uint64_t line_ = 0;
    bool afterCr_ = false;
    std::optional<ReadStop> stop_;
};

// Reading straight from memory, without a copy.
class MemoryText : public std::streambuf {
public:
    explicit MemoryText(std::string_view text) {
        char* begin = const_cast<char*>(text.data());
        setg(begin, begin, begin + text.size());
    }
};

bool joined(const SavedKlot& a, int32_t b) {
    return std::find(a.links.begin(), a.links.end(), b) != a.links.end();
}

// A klot that fell or was thrown far off the screen is written at the edge of what the
// reader takes, so that the whole file still reads back.
int32_t savedPosition(int32_t coordinate) {
    return std::clamp(coordinate, -MAX_SAVED_POSITION, MAX_SAVED_POSITION);
}

// Where a link lies on the other klot: left and right, above and below swap.
size_t oppositeSide(size_t side) {
    return side ^ 1u;
}

// Links from a file are made only where they keep the graph sound: a link is skipped when
// it names no klot of the file, when it would make a klot its own neighbour, when either
// side of it already holds another klot (the first claim in the file wins), or when the two
// klots are already joined on another side. So links stay symmetric and two klots share at
// most one link. The writer's files list every link on both lines; the second listing finds
// the link in place and changes nothing. Links between klots that are far apart, and loops
// that do not close on the grid, are kept: the walks end on them, and layouts put each klot
// where the first path to it says.
void linkFromFile(std::vector<SavedKlot>& klots, int32_t k, size_t side, int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= klots.size() || index == k) {
        return;
    }
    SavedKlot& from = klots[static_cast<size_t>(k)];
    SavedKlot& to = klots[static_cast<size_t>(index)];
    int32_t& forward = from.links[side];
    int32_t& backward = to.links[oppositeSide(side)];
    if (forward != NO_KLOT || backward != NO_KLOT || joined(from, index)) {
        return;
    }
    forward = index;
    backward = k;
}

// A header whose number cannot be read applies nothing and ends the reading. "~c"
// recolours the klots already in the store, which a load has just emptied: it changes
// nothing, and the klots below keep their stored colours. False when the reading ends here.
bool readHeaders(SaveReader& in, SceneData& scene) {
    while (in.peek() == '~') {
        int tilde = 0;
        int key = 0;
        int32_t value = 0;
        if (!in.readChar(tilde) || !in.readChar(key) || !in.readInt(value)) {
            return false;
        }
        scene.recognised = true;
        if (key == 'g') {
            scene.gravity = value != 0;
        } else if (key == 'd') {
            scene.debugDraw = value != 0;
        }
        in.skipLine();
    }
    return true;
}

// The first number of a klot line counts only for its sign. False when the reading ends
// here: at the end of the text, at an unreadable number, or past the klot limit, which
// leaves nothing of the scene.
bool readKlots(SaveReader& in, SceneData& scene, size_t maxKlots) {
    for (;;) {
        if (in.atCleanEnd()) {
            scene.complete = true;
            return false;
        }
        int32_t index = 0;
        SavedKlot klot;
        if (!in.readInt(index)) {
            return false;
        }
        if (index < 0) {
            scene.recognised = true;
            return true;
        }
        if (!in.readPosition(klot.x) || !in.readPosition(klot.y) || !in.readColour(klot.color)) {
            return false;
        }
        if (scene.klots.size() >= maxKlots) {
            scene = SceneData{};
            scene.tooManyKlots = true;
            return false;
        }
        scene.klots.push_back(klot);
        scene.recognised = true;
    }
}

void readLinks(SaveReader& in, SceneData& scene) {
    for (;;) {
        if (in.atCleanEnd()) {
            scene.complete = true;
            return;
        }
        int32_t n = 0;
        int32_t left = 0;
        int32_t above = 0;
        int32_t right = 0;
        int32_t below = 0;
        if (!in.readInt(n) || !in.readInt(left) || !in.readInt(above) || !in.readInt(right) ||
            !in.readInt(below)) {
            return;
        }
        if (n < 0 || static_cast<size_t>(n) >= scene.klots.size()) {
            continue;
        }
        linkFromFile(scene.klots, n, LINK_LEFT, left);
        linkFromFile(scene.klots, n, LINK_ABOVE, above);
        linkFromFile(scene.klots, n, LINK_BELOW, below);
        linkFromFile(scene.klots, n, LINK_RIGHT, right);
    }
}

}  // namespace

std::string formatSaveFile(const SceneData& scene) {
    std::string out;
    out.reserve(32 + scene.klots.size() * 64);
    LineWriter line;
    line.text(scene.gravity.value_or(false) ? "~g 1" : "~g 0").endLine(out);
    line.text(scene.debugDraw.value_or(false) ? "~d 1" : "~d 0").endLine(out);

    for (size_t i = 0; i < scene.klots.size(); ++i) {
        const SavedKlot& k = scene.klots[i];
        line.number(i).text(" ").number(savedPosition(k.x)).text(" ");
        line.number(savedPosition(k.y)).text(" ");
        line.number(k.color).text(" ").endLine(out);
    }
    line.text("-1").endLine(out);
    for (size_t i = 0; i < scene.klots.size(); ++i) {
        const auto& links = scene.klots[i].links;
        line.number(i).text(" ").number(links[LINK_LEFT]).text(" ").number(links[LINK_ABOVE]);
        line.text(" ").number(links[LINK_RIGHT]).text(" ").number(links[LINK_BELOW]);
        line.endLine(out);
    }
    return out;
}

SceneData readSaveFile(std::streambuf& text, const SaveReadLimits& limits) {
    SceneData scene;
    SaveReader in(text, limits.maxBytes);
    if (readHeaders(in, scene) && readKlots(in, scene, limits.maxKlots)) {
        readLinks(in, scene);
    }
    if (!scene.tooManyKlots) {
        scene.stop = in.stop();
    }
    return scene;
}

SceneData readSaveFile(std::string_view text, const SaveReadLimits& limits) {
    MemoryText memory(text);
    return readSaveFile(static_cast<std::streambuf&>(memory), limits);
}

bool writeSaveFile(const std::wstring& path, const SceneData& scene, std::error_code& error) {
    return replaceFile(toFilePath(path), formatSaveFile(scene), error);
}

std::optional<SceneData> readSaveFileAt(const std::wstring& path, std::error_code& error) {
    std::optional<std::ifstream> file = openForReading(toFilePath(path), error);
    if (!file) {
        return std::nullopt;
    }
    return readSaveFile(*file->rdbuf());
}
