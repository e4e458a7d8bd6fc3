#include "persist/text_bytes.h"

#include <algorithm>
#include <string>

TextBytes::TextBytes(std::streambuf& source, uint64_t maxBytes)
    : source_(source), bytesLeft_(maxBytes) {
    aheadEnd_ = readSource(ahead_, sizeof ahead_);
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(ahead_[i]); };
    if (aheadEnd_ == 3 && byte(0) == 0xEF && byte(1) == 0xBB && byte(2) == 0xBF) {
        aheadAt_ = 3;
    } else if (aheadEnd_ >= 2 && byte(0) == 0xFF && byte(1) == 0xFE) {
        encoding_ = Encoding::Utf16LittleEndian;
        aheadAt_ = 2;
    } else if (aheadEnd_ >= 2 && byte(0) == 0xFE && byte(1) == 0xFF) {
        encoding_ = Encoding::Utf16BigEndian;
        aheadAt_ = 2;
    }
}

size_t TextBytes::read(char* out, size_t room) {
    return encoding_ == Encoding::Bytes ? readSource(out, room) : readUnits(out, room);
}

bool TextBytes::cutShort() const {
    return bytesLeft_ == 0 && source_.sgetc() != std::char_traits<char>::eof();
}

size_t TextBytes::readSource(char* out, size_t room) {
    size_t got = 0;
    while (aheadAt_ < aheadEnd_ && got < room) {
        out[got++] = ahead_[aheadAt_++];
    }
    const auto wanted = static_cast<std::streamsize>(std::min<uint64_t>(room - got, bytesLeft_));
    if (wanted > 0) {
        const std::streamsize more = source_.sgetn(out + got, wanted);
        if (more > 0) {
            bytesLeft_ -= static_cast<uint64_t>(more);
            got += static_cast<size_t>(more);
        }
    }
    return got;
}

size_t TextBytes::readUnits(char* out, size_t room) {
    units_.resize(room * 2);
    const size_t got = readSource(units_.data(), units_.size());
    // A source reads short only at its end, so a single byte is a code unit cut in half.
    if (got == 1) {
        out[0] = NON_ASCII;
        return 1;
    }
    if (got % 2 != 0) {
        ahead_[0] = units_[got - 1];
        aheadAt_ = 0;
        aheadEnd_ = 1;
    }
    const bool littleEndian = encoding_ == Encoding::Utf16LittleEndian;
    for (size_t i = 0; i < got / 2; ++i) {
        const auto first = static_cast<unsigned char>(units_[2 * i]);
        const auto second = static_cast<unsigned char>(units_[2 * i + 1]);
        const unsigned unit = littleEndian ? first | (second << 8u) : (first << 8u) | second;
        out[i] = unit < 0x80 ? static_cast<char>(unit) : NON_ASCII;
    }
    return got / 2;
}
