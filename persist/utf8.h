#pragma once

// The one conversion between UTF-8 and wide text: UTF-16 where wchar_t has 16 bits
// (Windows), one code point per wchar_t elsewhere. Whatever cannot be converted (a malformed
// sequence, a lone surrogate, a value past Unicode) becomes U+FFFD.

#include <string>
#include <string_view>

std::string toUtf8(std::wstring_view wide);
std::wstring fromUtf8(std::string_view utf8);
