// klotterin_headless: runs the core without a window system and writes the last frame as a
// PNG image. The scene is the one a start would show (the default save file, else a fresh
// spawn), written back to that file at the end as the program's exit does; or a fresh spawn,
// or a given save file, which leave the default save file alone. In between, a number of
// main-loop passes with a fixed frame time. The boxes the program would show go to stderr.

#include "app/scene.h"
#include "persist/save_file.h"
#include "persist/utf8.h"
#include "platform/headless/headless_platform.h"

#include <png.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

const char* const USAGE =
    "usage: klotterin_headless [options]\n"
    "  --width N          screen width in pixels (1920)\n"
    "  --height N         screen height in pixels (1080)\n"
    "  --taskbar N        height of a taskbar along the bottom edge (40; 0 for none)\n"
    "  --monitors N       that many such monitors side by side, the primary left (1)\n"
    "  --stagger N        each monitor N pixels lower than the one left of it (0)\n"
    "  --frames N         main-loop passes to run (60)\n"
    "  --frame-time S     seconds per pass (0.0333333)\n"
    "  --gravity          switch gravity on after the scene is set up\n"
    "  --drags N          after the passes, N drags of a klot to a random place, each with\n"
    "                     30 passes while held and 60 after (0)\n"
    "  --debug            switch the physics outlines on\n"
    "  --fresh            spawn a fresh scene, ignoring any default save file\n"
    "  --load FILE        start from this save file instead of the default one\n"
    "Without --fresh or --load the scene is read from and saved back to the default save\n"
    "file: gamestate.klot in $XDG_DATA_HOME/Klotterin/ (~/.local/share/Klotterin/).\n"
    "  --save FILE        write the scene to this save file after the passes\n"
    "  --background HEX   RRGGBB colour the frame is composed over (3a6ea5)\n"
    "  --out FILE         the PNG image to write (klotterin.png)\n";

struct Options {
    int32_t width = 1920;
    int32_t height = 1080;
    int32_t taskbar = 40;
    int32_t monitors = 1;
    int32_t stagger = 0;
    int32_t frames = 60;
    float frameTime = 0.0333333f;
    bool gravity = false;
    int32_t drags = 0;
    bool debug = false;
    bool fresh = false;
    std::optional<std::string> load;
    std::optional<std::string> save;
    uint32_t background = 0x3A6EA5;
    std::string out = "klotterin.png";
};

[[noreturn]] void fail(const std::string& message) {
    std::fprintf(stderr, "klotterin_headless: %s\n%s", message.c_str(), USAGE);
    std::exit(2);
}

long parseInteger(std::string_view name, const char* text, long low, long high, int base = 10) {
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, base);
    if (errno != 0 || end == text || *end != '\0' || value < low || value > high) {
        fail(std::string(name) + " wants a whole number from " + std::to_string(low) + " to " +
             std::to_string(high) + ", not '" + text + "'");
    }
    return value;
}

Options parseOptions(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const auto value = [&]() -> const char* {
            if (i + 1 >= argc) {
                fail(std::string(arg) + " wants a value");
            }
            return argv[++i];
        };
        if (arg == "--help" || arg == "-h") {
            std::fputs(USAGE, stdout);
            std::exit(0);
        } else if (arg == "--width") {
            o.width = static_cast<int32_t>(parseInteger(arg, value(), 1, 16384));
        } else if (arg == "--height") {
            o.height = static_cast<int32_t>(parseInteger(arg, value(), 1, 16384));
        } else if (arg == "--taskbar") {
            o.taskbar = static_cast<int32_t>(parseInteger(arg, value(), 0, 16384));
        } else if (arg == "--monitors") {
            o.monitors = static_cast<int32_t>(parseInteger(arg, value(), 1, 16));
        } else if (arg == "--stagger") {
            o.stagger = static_cast<int32_t>(parseInteger(arg, value(), 0, 16384));
        } else if (arg == "--frames") {
            o.frames = static_cast<int32_t>(parseInteger(arg, value(), 0, 1000000));
        } else if (arg == "--frame-time") {
            const char* text = value();
            char* end = nullptr;
            o.frameTime = std::strtof(text, &end);
            if (end == text || *end != '\0' || !(o.frameTime >= 0.0f && o.frameTime <= 10.0f)) {
                fail(std::string("--frame-time wants seconds from 0 to 10, not '") + text + "'");
            }
        } else if (arg == "--gravity") {
            o.gravity = true;
        } else if (arg == "--drags") {
            o.drags = static_cast<int32_t>(parseInteger(arg, value(), 0, 10000));
        } else if (arg == "--debug") {
            o.debug = true;
        } else if (arg == "--fresh") {
            o.fresh = true;
        } else if (arg == "--load") {
            o.load = value();
        } else if (arg == "--save") {
            o.save = value();
        } else if (arg == "--background") {
            const char* text = value();
            if (std::strlen(text) != 6) {
                fail("--background wants six hex digits RRGGBB");
            }
            o.background = static_cast<uint32_t>(parseInteger(arg, text, 0, 0xFFFFFF, 16));
        } else if (arg == "--out") {
            o.out = value();
        } else {
            fail("unknown option '" + std::string(arg) + "'");
        }
    }
    if (o.fresh && o.load) {
        fail("--fresh and --load exclude each other");
    }
    if (o.taskbar >= o.height) {
        fail("the taskbar must be lower than the screen");
    }
    return o;
}

// One row of the premultiplied frame over an opaque background: out = src + bg x (255 - alpha)
// / 255; pixels no tile holds show the background.
void composeRow(const FrameTiles& frame, int32_t y, uint32_t background,
                std::vector<uint8_t>& rgb) {
    const uint8_t bg[3] = {static_cast<uint8_t>(background >> 16),
                           static_cast<uint8_t>(background >> 8), static_cast<uint8_t>(background)};
    for (size_t i = 0; i < rgb.size(); i += 3) {
        std::copy(bg, bg + 3, rgb.begin() + static_cast<ptrdiff_t>(i));
    }
    for (const OverlayWindow& tile : frame.tiles) {
        const ScreenRect area = tile.area();
        if (y < area.top || y >= area.bottom) {
            continue;
        }
        const uint8_t* p =
            tile.frame.bits + static_cast<ptrdiff_t>(y - area.top) * tile.frame.stride;
        uint8_t* out = rgb.data() + static_cast<size_t>(area.left) * 3u;
        for (int32_t x = area.left; x < area.right; ++x, p += 4) {
            const unsigned uncovered = 255u - p[3];
            // Bytes 2, 1, 0 are red, green, blue.
            for (int c = 0; c < 3; ++c) {
                const unsigned v = p[2 - c] + (bg[c] * uncovered + 127u) / 255u;
                *out++ = static_cast<uint8_t>(v > 255u ? 255u : v);
            }
        }
    }
}

// Row by row through one row's memory (made by the caller: libpng's errors jump past this
// function), so that the picture takes no memory of the whole frame's size.
bool writePng(const std::string& path, const FrameTiles& frame, uint32_t background,
              std::vector<uint8_t>& rgb) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    bool ok = info != nullptr;
    if (ok && setjmp(png_jmpbuf(png)) != 0) {
        ok = false;
    } else if (ok) {
        png_init_io(png, file);
        png_set_IHDR(png, info, static_cast<png_uint_32>(frame.width),
                     static_cast<png_uint_32>(frame.height), 8, PNG_COLOR_TYPE_RGB,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int32_t y = 0; y < frame.height; ++y) {
            composeRow(frame, y, background, rgb);
            png_write_row(png, rgb.data());
        }
        png_write_end(png, nullptr);
    }
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0 && ok;
}

// The same drags on every run: a generator of the driver's own.
struct DragRandom {
    uint32_t state = 2463534242u;
    int32_t below(int32_t n) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<int32_t>(state % static_cast<uint32_t>(n));
    }
};

// A press where a klot is drawn, moves to a random place over the held passes, a release.
void dragOnce(Scene& scene, const Options& o, DragRandom& random) {
    const int32_t floorY = o.height - o.taskbar;
    PixelPoint from{0, 0};
    for (int tries = 0; tries < 10000 && !scene.hitMap().covers(from.x, from.y); ++tries) {
        from = {random.below(o.width), random.below(floorY)};
    }
    const PixelPoint to{20 + random.below(o.width - 40), 20 + random.below(floorY - 40)};
    scene.onPointer(PointerEvent::Move, from);
    scene.onPointer(PointerEvent::LeftDown, from);
    constexpr int HELD_PASSES = 30;
    for (int pass = 1; pass <= HELD_PASSES; ++pass) {
        const PixelPoint at{from.x + (to.x - from.x) * pass / HELD_PASSES,
                            from.y + (to.y - from.y) * pass / HELD_PASSES};
        scene.onPointer(PointerEvent::Move, at);
        scene.runPass(o.frameTime);
    }
    scene.onPointer(PointerEvent::LeftUp, to);
    for (int pass = 0; pass < 60; ++pass) {
        scene.runPass(o.frameTime);
    }
}

// What the program would have said in its boxes.
void reportBoxes(const HeadlessPlatform& headless) {
    for (const HeadlessMessage& box : headless.messages) {
        std::fprintf(stderr, "klotterin_headless: %s: %s\n", toUtf8(box.caption).c_str(),
                     toUtf8(box.text).c_str());
    }
}

}  // namespace

// The scene a start would show, a fresh spawn, or the given save file.
bool setUpScene(Scene& scene, const Options& o) {
    const Desktop desktop = monitorsInARow(o.monitors, o.width, o.height, o.taskbar, o.stagger);
    if (!o.fresh && !o.load) {
        scene.start(desktop);
        return true;
    }
    // A scene that is not started has no save file of its own to read or keep.
    scene.changeDesktop(desktop);
    if (o.fresh) {
        scene.respawn();
    } else {
        std::error_code error;
        const std::optional<SceneData> saved = readSaveFileAt(fromUtf8(*o.load), error);
        if (!saved) {
            std::fprintf(stderr, "klotterin_headless: cannot open %s: %s\n", o.load->c_str(),
                         error.message().c_str());
            return false;
        }
        if (!saved->recognised) {
            std::fprintf(stderr, "klotterin_headless: %s holds no scene of at most %zu klots\n",
                         o.load->c_str(), MAX_SAVED_KLOTS);
            return false;
        }
        scene.replaceWith(*saved);
    }
    return true;
}

int main(int argc, char** argv) {
    const Options o = parseOptions(argc, argv);

    HeadlessPlatform headless;
    Scene scene(headless);
    if (!setUpScene(scene, o)) {
        reportBoxes(headless);
        return 1;
    }
    if (o.gravity) {
        scene.setGravity(true);
    }
    if (o.debug) {
        scene.setDebugOverlay(true);
    }

    for (int32_t pass = 0; pass < o.frames; ++pass) {
        scene.runPass(o.frameTime);
    }
    DragRandom random;
    for (int32_t drag = 0; drag < o.drags; ++drag) {
        dragOnce(scene, o, random);
    }

    bool saved = !o.save || scene.saveTo(fromUtf8(*o.save));
    if (!o.fresh && !o.load) {
        const size_t boxes = headless.messages.size();
        scene.saveAtExit();
        saved = saved && headless.messages.size() == boxes;
    }
    reportBoxes(headless);
    if (!saved) {
        return 1;
    }
    const FrameTiles& frame = scene.frame();
    std::vector<uint8_t> row(static_cast<size_t>(frame.width) * 3u);
    if (!writePng(o.out, frame, o.background, row)) {
        std::fprintf(stderr, "klotterin_headless: cannot write %s\n", o.out.c_str());
        return 1;
    }
    std::printf("%s: %d x %d, %zu klots, %d passes of %g s, gravity %s, outlines %s\n",
                o.out.c_str(), frame.width, frame.height, scene.klotCount(), o.frames,
                static_cast<double>(o.frameTime), scene.gravityOn() ? "on" : "off",
                scene.debugOverlayOn() ? "on" : "off");
    return 0;
}
