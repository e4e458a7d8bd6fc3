#pragma once

// A text's bytes as the save reader takes them, whatever an editor saved the text as: a
// UTF-8 byte-order mark is dropped, and UTF-16 behind a byte-order mark (either byte order)
// becomes one byte per code unit, ASCII as it stands and anything else NON_ASCII, which is
// neither a digit nor a blank. A text without a mark is taken byte for byte.

#include <cstddef>
#include <cstdint>
#include <streambuf>
#include <vector>

class TextBytes {
public:
    static constexpr char NON_ASCII = '\x80';

    // Reads at most maxBytes bytes of the source.
    TextBytes(std::streambuf& source, uint64_t maxBytes);

    // Up to room bytes of the text into out; 0 at its end.
    size_t read(char* out, size_t room);
    // Whether the end came from maxBytes while the source held more.
    bool cutShort() const;

private:
    enum class Encoding { Bytes, Utf16LittleEndian, Utf16BigEndian };

    size_t readSource(char* out, size_t room);
    size_t readUnits(char* out, size_t room);

    std::streambuf& source_;
    uint64_t bytesLeft_;
    Encoding encoding_ = Encoding::Bytes;
    // Bytes read ahead: those looked at for a mark, or the first half of a code unit.
    char ahead_[3] = {};
    size_t aheadAt_ = 0;
    size_t aheadEnd_ = 0;
    std::vector<char> units_;
};
