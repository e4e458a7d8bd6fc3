#include "persist/utf8.h"

#include <cstdint>

namespace {

constexpr char32_t REPLACEMENT = 0xFFFD;
constexpr bool WIDE_IS_UTF16 = sizeof(wchar_t) < 4;

bool isSurrogate(char32_t c) {
    return c >= 0xD800 && c <= 0xDFFF;
}

void appendUtf8(std::string& out, char32_t c) {
    if (isSurrogate(c) || c > 0x10FFFF) {
        c = REPLACEMENT;
    }
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

void appendWide(std::wstring& out, char32_t c) {
    if (WIDE_IS_UTF16 && c >= 0x10000) {
        c -= 0x10000;
        out.push_back(static_cast<wchar_t>(0xD800 + (c >> 10)));
        out.push_back(static_cast<wchar_t>(0xDC00 + (c & 0x3FF)));
        return;
    }
    out.push_back(static_cast<wchar_t>(c));
}

// Bytes after a UTF-8 lead byte, or -1 for a byte that cannot lead.
int continuationCount(unsigned char lead) {
    if (lead < 0x80) {
        return 0;
    }
    if ((lead & 0xE0) == 0xC0) {
        return 1;
    }
    if ((lead & 0xF0) == 0xE0) {
        return 2;
    }
    if ((lead & 0xF8) == 0xF0) {
        return 3;
    }
    return -1;
}

// The smallest code point each sequence length may encode; anything below is overlong.
constexpr char32_t SMALLEST[] = {0, 0x80, 0x800, 0x10000};

}  // namespace

std::string toUtf8(std::wstring_view wide) {
    std::string out;
    out.reserve(wide.size());
    for (size_t i = 0; i < wide.size(); ++i) {
        auto c = static_cast<char32_t>(wide[i]);
        if constexpr (WIDE_IS_UTF16) {
            c &= 0xFFFF;
            const bool pairs = c >= 0xD800 && c <= 0xDBFF && i + 1 < wide.size() &&
                               (static_cast<char32_t>(wide[i + 1]) & 0xFC00) == 0xDC00;
            if (pairs) {
                c = 0x10000 + ((c - 0xD800) << 10) +
                    ((static_cast<char32_t>(wide[++i]) & 0xFFFF) - 0xDC00);
            }
        }
        appendUtf8(out, c);
    }
    return out;
}

std::wstring fromUtf8(std::string_view utf8) {
    std::wstring out;
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[i++]);
        const int extra = continuationCount(lead);
        if (extra < 0) {
            appendWide(out, REPLACEMENT);
            continue;
        }
        char32_t code = extra == 0 ? lead : lead & (0x3Fu >> extra);
        int taken = 0;
        while (taken < extra && i < utf8.size() &&
               (static_cast<unsigned char>(utf8[i]) & 0xC0) == 0x80) {
            code = (code << 6) | (static_cast<unsigned char>(utf8[i++]) & 0x3Fu);
            ++taken;
        }
        const bool valid =
            taken == extra && code >= SMALLEST[extra] && !isSurrogate(code) && code <= 0x10FFFF;
        appendWide(out, valid ? code : REPLACEMENT);
    }
    return out;
}
