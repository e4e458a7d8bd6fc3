/*
 * Turns what an X desktop publishes about its drawing size into one percentage. xsettingsScaleOf
 * walks the binary settings property through SettingsReader, and xftDpiOfResources scans the
 * resource text line by line; both only extract numbers. desktopScaleOf then ranks the facts it is
 * handed and limits the result. No state outlives a call, and unusable input gives an empty
 * optional or falls back towards 100 % instead of raising an error.
 */
#include "app/desktop_scale.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

constexpr int32_t LOWEST = 100;
constexpr int32_t HIGHEST = 400;

// The whole text must be the number: "2" gives 2, while "2.5", " 2", "0", an empty text and a
// value too large for 32 bits give nothing.
std::optional<int32_t> wholeNumberOf(std::string_view text) {
    int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || value < 1) {
        return std::nullopt;
    }
    return value;
}

int32_t percentOfDpi(double dpi) {
    // The cap comes before the conversion, so that even a huge DPI stays within 32 bits; 120 gives
    // 125.
    return static_cast<int32_t>(std::lround(std::min(dpi, 1e6) * 100.0 / 96.0));
}

std::string_view trimmed(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!text.empty() && blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && blank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// Reads the property's fields in its byte order; every read past the end makes it broken.
class SettingsReader {
public:
    explicit SettingsReader(std::string_view bytes) : bytes_(bytes) {
        // The first byte states the byte order, zero for least significant first; it is skipped
        // together with the three bytes after it.
        bigEndian_ = !bytes.empty() && bytes[0] != 0;
        skip(4);
    }
    bool broken() const { return broken_; }
    uint32_t card(size_t size) {
        // at_ never passes the end, so this subtraction cannot wrap, whereas at_ + size could for
        // a huge size.
        if (size > bytes_.size() - at_) {
            broken_ = true;
            return 0;
        }
        uint32_t value = 0;
        for (size_t i = 0; i < size; ++i) {
            const auto byte = static_cast<uint8_t>(bytes_[at_ + (bigEndian_ ? i : size - 1 - i)]);
            value = (value << 8) | byte;
        }
        at_ += size;
        return value;
    }
    std::string_view text(size_t size) {
        if (size > bytes_.size() - at_) {
            broken_ = true;
            // Moving to the end makes later non-empty reads fail too, and broken_ is never reset.
            at_ = bytes_.size();
            return {};
        }
        const std::string_view t = bytes_.substr(at_, size);
        at_ += size;
        return t;
    }
    void skip(size_t size) { text(size); }

private:
    std::string_view bytes_;
    size_t at_ = 0;
    bool bigEndian_ = false;
    bool broken_ = false;
};

// Rounds up to a multiple of four: 7 gives 8, and 8 stays 8. The sum is made in 64 bits, so a
// length near the 32-bit limit does not wrap to a small one.
constexpr size_t padded(uint64_t size) {
    return static_cast<size_t>(std::min<uint64_t>((size + 3) / 4 * 4, SIZE_MAX));
}

}  // namespace

DeviceScale desktopScaleOf(const DesktopScaleFacts& facts) {
    if (facts.gdkScale) {
        // A usable value settles the scale and the DPI is not looked at: "2" gives 200 and "9"
        // gives 400. Other text counts as if the variable were unset.
        if (const std::optional<int32_t> scale = wholeNumberOf(*facts.gdkScale)) {
            return {std::clamp(*scale, 1, HIGHEST / 100) * 100};
        }
    }
    int32_t percent = LOWEST;
    if (facts.windowScalingFactor && *facts.windowScalingFactor > 1) {
        // Limited before multiplying, so a huge factor cannot overflow.
        percent = std::min(*facts.windowScalingFactor, HIGHEST / 100) * 100;
    }
    if (facts.xftDpi1024 && *facts.xftDpi1024 > 0) {
        // 147456 / 1024 is 144 DPI, hence 150 %; beside a window factor of 2 the result stays 200.
        // A zero or negative setting lets the resource database's DPI speak instead.
        percent = std::max(percent, percentOfDpi(*facts.xftDpi1024 / 1024.0));
    } else if (facts.resourceDpi && *facts.resourceDpi > 0) {
        percent = std::max(percent, percentOfDpi(*facts.resourceDpi));
    }
    return {std::clamp(percent, LOWEST, HIGHEST)};
}

std::optional<double> xftDpiOfResources(std::string_view resources) {
    constexpr std::string_view NAME = "Xft.dpi:";
    while (!resources.empty()) {
        const size_t end = std::min(resources.find('\n'), resources.size());
        const std::string_view line = trimmed(resources.substr(0, end));
        // The last line may lack a newline, and end + 1 would then lie past the text.
        resources.remove_prefix(std::min(end + 1, resources.size()));
        if (line.substr(0, NAME.size()) != NAME) {
            continue;
        }
        const std::string value(trimmed(line.substr(NAME.size())));
        char* parsedTo = nullptr;
        // The first matching line decides: if its value is unusable, later entries are not tried.
        const double dpi = std::strtod(value.c_str(), &parsedTo);
        if (!value.empty() && parsedTo == value.c_str() + value.size() && dpi > 0 &&
            std::isfinite(dpi)) {
            return dpi;
        }
        return std::nullopt;
    }
    return std::nullopt;
}

XSettingsScale xsettingsScaleOf(std::string_view property) {
    enum : uint32_t { INTEGER = 0, STRING = 1, COLOUR = 2 };
    XSettingsScale found;
    SettingsReader in(property);
    in.card(4);  // serial
    const uint32_t count = in.card(4);
    // The count is the property's own claim, so a truncated property must end the loop.
    for (uint32_t i = 0; i < count && !in.broken(); ++i) {
        const uint32_t type = in.card(1);
        in.skip(1);
        const uint32_t nameLength = in.card(2);
        const std::string_view name = in.text(nameLength);
        in.skip(padded(nameLength) - nameLength);
        in.card(4);  // the serial of its last change
        if (type == INTEGER) {
            const auto value = static_cast<int32_t>(in.card(4));
            // A failed read returns 0, which must not be stored as a real setting.
            if (in.broken()) {
                break;
            }
            if (name == "Gdk/WindowScalingFactor") {
                found.windowScalingFactor = value;
            } else if (name == "Xft/DPI") {
                found.xftDpi1024 = value;
            }
        } else if (type == STRING) {
            in.skip(padded(in.card(4)));
        } else if (type == COLOUR) {
            in.skip(8);
        } else {
            // The length of an unknown type's value is unknown, so the next setting cannot be
            // found; those already read are kept.
            break;
        }
    }
    return found;
}
