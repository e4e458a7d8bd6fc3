/*
 * Checks how a desktop's scale percent is worked out and how the two sources behind it are read.
 * Facts from up to four places go through desktopScaleOf, where a usable GDK scale beats the rest
 * and the settings manager's DPI beats the resource database's. The resource database is parsed
 * from plain strings, while the XSETTINGS property comes from a small builder that writes either
 * byte order and is then cut or overwritten to give the reader broken input. Each setting appended
 * raises a count that is put in place when the bytes are taken.
 */
#include "app/desktop_scale.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

struct ScaleCase {
    const char* name;
    // Filled by position: the GDK scale as text, the window scaling factor, the manager's font DPI
    // in 1024ths, the resource database's DPI.
    DesktopScaleFacts facts;
    int32_t percent;
};

class DesktopScale : public testing::TestWithParam<ScaleCase> {};

TEST_P(DesktopScale, FromWhatTheDesktopSays) {
    EXPECT_EQ(desktopScaleOf(GetParam().facts).percent, GetParam().percent);
}

// The manager's font DPI counts in 1024ths of a dot per inch: 120 * DPI is 122880, and 120 against
// the 96 of an unscaled desktop gives 125 %.
constexpr int32_t DPI = 1024;

// A window factor of 2 beside 192 DPI gives 200, not 400, so the two are not multiplied. A huge
// DPI has to be held before it becomes an int32_t, since converting 1e300 directly is undefined.
INSTANTIATE_TEST_SUITE_P(
    Facts, DesktopScale,
    testing::Values(
        ScaleCase{"nothing_said", {}, 100},
        ScaleCase{"resource_dpi_192", {std::nullopt, std::nullopt, std::nullopt, 192.0}, 200},
        ScaleCase{"resource_dpi_120", {std::nullopt, std::nullopt, std::nullopt, 120.0}, 125},
        ScaleCase{"resource_dpi_144", {std::nullopt, std::nullopt, std::nullopt, 144.0}, 150},
        ScaleCase{"resource_dpi_168", {std::nullopt, std::nullopt, std::nullopt, 168.0}, 175},
        ScaleCase{
            "resource_dpi_72_stays_whole", {std::nullopt, std::nullopt, std::nullopt, 72.0}, 100},
        ScaleCase{"resource_dpi_huge_held", {std::nullopt, std::nullopt, std::nullopt, 1e300}, 400},
        // GNOME at 200 %: the window factor, with a font DPI that says the same.
        ScaleCase{"gnome_200", {std::nullopt, 2, 192 * DPI, std::nullopt}, 200},
        ScaleCase{"window_factor_alone", {std::nullopt, 2, std::nullopt, std::nullopt}, 200},
        ScaleCase{"window_factor_huge_held", {std::nullopt, 1000, std::nullopt, std::nullopt}, 400},
        // The manager's font DPI is the one GTK reads: the resource database's gives way.
        ScaleCase{"settings_dpi_before_resources", {std::nullopt, 1, 120 * DPI, 192.0}, 125},
        ScaleCase{"settings_dpi_zero_ignored", {std::nullopt, 1, 0, 144.0}, 150},
        ScaleCase{"gdk_scale_wins", {"2", 1, 96 * DPI, 96.0}, 200},
        ScaleCase{"gdk_scale_1_wins_over_dpi", {"1", 2, 192 * DPI, 192.0}, 100},
        ScaleCase{"gdk_scale_garbage_ignored", {"2x", std::nullopt, std::nullopt, 144.0}, 150},
        ScaleCase{"gdk_scale_zero_ignored", {"0", std::nullopt, std::nullopt, 192.0}, 200},
        ScaleCase{
            "gdk_scale_negative_ignored", {"-2", std::nullopt, std::nullopt, std::nullopt}, 100},
        ScaleCase{"gdk_scale_huge_held", {"99", std::nullopt, std::nullopt, std::nullopt}, 400}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(XftDpiOfResources, TheEntryAmongOthers) {
    EXPECT_EQ(xftDpiOfResources("Xft.antialias:\t1\nXft.dpi:\t192\nXft.hinting:\t1\n"), 192.0);
    EXPECT_EQ(xftDpiOfResources("Xft.dpi: 144.5\r\n"), 144.5);
    // Neither a wildcard entry nor a longer name that merely begins with Xft.dpi may stand in for
    // the entry.
    EXPECT_EQ(xftDpiOfResources("*.dpi:\t192\nXft.dpix:\t1\n"), std::nullopt);
    EXPECT_EQ(xftDpiOfResources("Xft.dpi:\tlarge\n"), std::nullopt);
    // Number parsers commonly accept both -96 and nan, so a successful parse is not enough: the
    // value itself has to be checked.
    EXPECT_EQ(xftDpiOfResources("Xft.dpi:\t-96\n"), std::nullopt);
    EXPECT_EQ(xftDpiOfResources("Xft.dpi:\t\n"), std::nullopt);
    EXPECT_EQ(xftDpiOfResources("Xft.dpi:\tnan\n"), std::nullopt);
    EXPECT_EQ(xftDpiOfResources(""), std::nullopt);
}

// An XSETTINGS property built field by field in the given byte order.
class Settings {
public:
    explicit Settings(bool bigEndian) : big_(bigEndian) {
        bytes_ += static_cast<char>(bigEndian ? 1 : 0);
        bytes_.append(3, '\0');
        card(4, 7);  // serial
        // Taken before the placeholder goes in: 1 + 3 + 4 bytes are written, so the count sits at
        // offset 8 and the head ends at 12.
        countAt_ = bytes_.size();
        card(4, 0);
    }
    Settings& integer(const std::string& name, int32_t value) {
        header(0, name);
        card(4, static_cast<uint32_t>(value));
        return *this;
    }
    Settings& text(const std::string& name, const std::string& value) {
        header(1, name);
        card(4, static_cast<uint32_t>(value.size()));
        bytes_ += value;
        // The length field holds the bare size, without this padding. The 7 bytes of Adwaita get
        // one zero, and the outer % 4 keeps a multiple of four from getting four.
        bytes_.append((4 - value.size() % 4) % 4, '\0');
        return *this;
    }
    Settings& colour(const std::string& name) {
        header(2, name);
        // A colour's eight bytes carry no length field, so a reader must know the type's size to
        // find the next setting.
        bytes_.append(8, '\x7f');
        return *this;
    }
    std::string bytes() const {
        // Patching a copy leaves the builder usable for more settings, and a replacement of the
        // same four bytes moves no offset.
        std::string out = bytes_;
        const std::string count = cardBytes(4, count_);
        out.replace(countAt_, 4, count);
        return out;
    }

private:
    std::string cardBytes(size_t size, uint32_t value) const {
        std::string out;
        for (size_t i = 0; i < size; ++i) {
            // For a two-byte value the shifts are 8 then 0 in big-endian, 0 then 8 in
            // little-endian.
            const size_t shift = 8 * (big_ ? size - 1 - i : i);
            out += static_cast<char>((value >> shift) & 0xFFu);
        }
        return out;
    }
    void card(size_t size, uint32_t value) { bytes_ += cardBytes(size, value); }
    // The value must be appended straight after this. A one-letter name makes a header of 1 + 1 +
    // 2 + 4 + 4 = 12 bytes, the name being padded to four.
    void header(uint8_t type, const std::string& name) {
        ++count_;
        bytes_ += static_cast<char>(type);
        bytes_ += '\0';
        card(2, static_cast<uint32_t>(name.size()));
        bytes_ += name;
        bytes_.append((4 - name.size() % 4) % 4, '\0');
        card(4, 3);  // last change
    }

    bool big_;
    std::string bytes_;
    size_t countAt_ = 0;
    uint32_t count_ = 0;
};

TEST(XSettingsScale, BothIntegersAmongOtherTypesInEitherByteOrder) {
    for (const bool big : {false, true}) {
        const std::string property = Settings(big)
                                         .text("Net/ThemeName", "Adwaita")
                                         .integer("Gdk/WindowScalingFactor", 2)
                                         .colour("Gtk/Colour")
                                         .integer("Xft/DPI", 196608)
                                         .integer("Xft/Antialias", 1)
                                         .bytes();
        EXPECT_EQ(xsettingsScaleOf(property), (XSettingsScale{2, 196608})) << big;
    }
}

// A property cut anywhere gives what was read whole before the cut, never more, never a
// read past its end.
TEST(XSettingsScale, ACutPropertyGivesOnlyWhatCameWhole) {
    const std::string property = Settings(false)
                                     .integer("Gdk/WindowScalingFactor", 2)
                                     .text("Net/ThemeName", "Adwaita")
                                     .integer("Xft/DPI", 147456)
                                     .bytes();
    // The head, then type, padding byte and name length, the 23-character name padded to 24, the
    // last change and the value: 48 bytes.
    const size_t firstEnd = 12 + 4 + 24 + 4 + 4;
    // The DPI's value is the property's last four bytes, so it is incomplete at each length tried
    // here, even one byte short.
    for (size_t length = 0; length < property.size(); ++length) {
        const XSettingsScale got = xsettingsScaleOf(property.substr(0, length));
        EXPECT_EQ(got.windowScalingFactor,
                  length >= firstEnd ? std::optional<int32_t>(2) : std::nullopt)
            << length;
        EXPECT_EQ(got.xftDpi1024, std::nullopt) << length;
    }
    EXPECT_EQ(xsettingsScaleOf(property), (XSettingsScale{2, 147456}));
}

TEST(XSettingsScale, AStringLongerThanThePropertyEndsTheRead) {
    // The length becomes 4294967295. Rounded up to a multiple of four in 32 bits it would wrap to
    // 0, and a bounds check made after that would pass.
    std::string property = Settings(false).text("A", "x").integer("Xft/DPI", 98304).bytes();
    // The string's length field, after the 12-byte head and the 12-byte setting header.
    property.replace(12 + 12, 4, std::string("\xff\xff\xff\xff", 4));
    EXPECT_EQ(xsettingsScaleOf(property), XSettingsScale{});
}

}  // namespace
