// Draws the program's two icons and synthesises its eight click sounds, byte for byte the
// same on every run:
//   klotterin_256.ico, klotterin_32.ico  256-colour icons with a transparency mask
//   click_attach_N.wav, click_detach_N.wav  mono 16-bit 44 100 Hz PCM, one per sound resource
// make_resources FOLDER writes them (scripts/make_resources.sh; the output is committed);
// make_resources --check FOLDER fails unless the files there are exactly what it makes.

#include "resources/resource_ids.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <numbers>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

void put16(Bytes& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void put32(Bytes& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

void putTag(Bytes& out, const char* tag) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<uint8_t>(tag[i]));
    }
}

bool writeFile(const std::string& path, const Bytes& bytes) {
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}

// ---- Icon -----------------------------------------------------------------------------

// Signed distance (negative inside) of the picture in unit coordinates, y down: a ring with
// a dot at its centre and three short strokes fanning out above it.
constexpr double CENTRE_X = 0.5;
constexpr double CENTRE_Y = 0.6;

double segmentDistance(double px, double py, double ax, double ay, double bx, double by) {
    double dx = bx - ax;
    double dy = by - ay;
    double t = std::clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    return std::hypot(px - ax - t * dx, py - ay - t * dy);
}

double pictureDistance(double x, double y) {
    double r = std::hypot(x - CENTRE_X, y - CENTRE_Y);
    double ring = std::abs(r - 0.275) - 0.06;
    double dot = r - 0.085;
    double strokes = 1.0;
    for (double degrees : {-38.0, 0.0, 38.0}) {
        double a = degrees * std::numbers::pi / 180.0;
        double sx = std::sin(a);
        double sy = -std::cos(a);
        double d = segmentDistance(x, y, CENTRE_X + 0.41 * sx, CENTRE_Y + 0.41 * sy,
                                   CENTRE_X + 0.53 * sx, CENTRE_Y + 0.53 * sy) -
                   0.04;
        strokes = std::min(strokes, d);
    }
    return std::min({ring, dot, strokes});
}

enum PaletteIndex : uint8_t { TRANSPARENT_BLACK = 0, CORAL = 1, CORAL_EDGE = 2 };

// Palette entries as red, green, blue; the rest of the 256 entries stay black.
constexpr uint8_t PALETTE[][3] = {{0, 0, 0}, {247, 98, 82}, {196, 58, 48}};

// An 8-bit ICO with one image: the colour bitmap (bottom-up) followed by the 1-bit AND
// mask, whose set bits mark transparent pixels. Pixels more than half covered are opaque.
Bytes makeIcon(int size) {
    constexpr int SAMPLES = 4;
    // A darker rim outlines the shapes where the icon is large enough to show it.
    double rim = size >= 64 ? 2.5 / size : 0.0;
    std::vector<uint8_t> index(static_cast<size_t>(size) * size, TRANSPARENT_BLACK);
    for (int py = 0; py < size; ++py) {
        for (int px = 0; px < size; ++px) {
            int inside = 0;
            for (int sy = 0; sy < SAMPLES; ++sy) {
                for (int sx = 0; sx < SAMPLES; ++sx) {
                    double d = pictureDistance((px + (sx + 0.5) / SAMPLES) / size,
                                               (py + (sy + 0.5) / SAMPLES) / size);
                    inside += d < 0.0;
                }
            }
            if (inside * 2 > SAMPLES * SAMPLES) {
                double centre = pictureDistance((px + 0.5) / size, (py + 0.5) / size);
                index[static_cast<size_t>(py) * size + px] = -centre < rim ? CORAL_EDGE : CORAL;
            }
        }
    }

    int colourRow = size;  // one byte a pixel; both sizes are multiples of 4
    int maskRow = ((size + 31) / 32) * 4;
    uint32_t imageBytes = 40 + 256 * 4 + static_cast<uint32_t>((colourRow + maskRow) * size);

    Bytes out;
    put16(out, 0);  // reserved
    put16(out, 1);  // icon
    put16(out, 1);  // one image
    out.push_back(static_cast<uint8_t>(size == 256 ? 0 : size));
    out.push_back(static_cast<uint8_t>(size == 256 ? 0 : size));
    out.push_back(0);  // 256 colours
    out.push_back(0);
    put16(out, 1);  // planes
    put16(out, 8);  // bits per pixel
    put32(out, imageBytes);
    put32(out, 22);  // offset of the image

    put32(out, 40);
    put32(out, static_cast<uint32_t>(size));
    put32(out, static_cast<uint32_t>(size * 2));  // colour bitmap and mask together
    put16(out, 1);
    put16(out, 8);
    put32(out, 0);  // BI_RGB
    put32(out, static_cast<uint32_t>((colourRow + maskRow) * size));
    put32(out, 0);
    put32(out, 0);
    put32(out, 256);
    put32(out, 0);
    for (int i = 0; i < 256; ++i) {
        bool used = i < static_cast<int>(std::size(PALETTE));
        out.push_back(used ? PALETTE[i][2] : 0);
        out.push_back(used ? PALETTE[i][1] : 0);
        out.push_back(used ? PALETTE[i][0] : 0);
        out.push_back(0);
    }
    for (int py = size - 1; py >= 0; --py) {
        for (int px = 0; px < size; ++px) {
            out.push_back(index[static_cast<size_t>(py) * size + px]);
        }
    }
    for (int py = size - 1; py >= 0; --py) {
        Bytes row(static_cast<size_t>(maskRow), 0);
        for (int px = 0; px < size; ++px) {
            if (index[static_cast<size_t>(py) * size + px] == TRANSPARENT_BLACK) {
                row[static_cast<size_t>(px / 8)] |= static_cast<uint8_t>(0x80 >> (px % 8));
            }
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

// ---- Sounds ---------------------------------------------------------------------------

constexpr int SAMPLE_RATE = 44100;

struct Click {
    int resourceId;  // also seeds the noise, so each sound's bytes follow its id
    const char* fileName;
    int milliseconds;
    double toneHz;    // the body of the click
    double overtone;  // level of a partial at 2.76 times the tone (a struck bar's)
    double noise;     // level of the noise burst that gives the attack
};

// Attach clicks are higher and brighter than detach clicks.
constexpr Click CLICKS[] = {
    {ATTACH_SOUND_1, "click_attach_1.wav", 9, 3400.0, 0.30, 0.55},
    {ATTACH_SOUND_2, "click_attach_2.wav", 68, 1500.0, 0.35, 0.30},
    {ATTACH_SOUND_3, "click_attach_3.wav", 30, 2300.0, 0.30, 0.40},
    {ATTACH_SOUND_4, "click_attach_4.wav", 9, 4100.0, 0.25, 0.60},
    {DETACH_SOUND_1, "click_detach_1.wav", 72, 900.0, 0.40, 0.25},
    {DETACH_SOUND_2, "click_detach_2.wav", 75, 720.0, 0.45, 0.25},
    {DETACH_SOUND_3, "click_detach_3.wav", 9, 2700.0, 0.30, 0.60},
    {DETACH_SOUND_4, "click_detach_4.wav", 54, 1150.0, 0.40, 0.30},
};

// Starts at full level and decays exponentially to silence within its length; the noise
// dies faster than the tone, so short clicks are the sharpest.
Bytes makeClick(const Click& click) {
    int count = static_cast<int>(std::lround(SAMPLE_RATE * click.milliseconds / 1000.0));
    double length = static_cast<double>(count) / SAMPLE_RATE;
    uint32_t noiseState = static_cast<uint32_t>(click.resourceId) * 2654435761u;
    std::vector<double> wave(static_cast<size_t>(count));
    double peak = 0.0;
    for (int i = 0; i < count; ++i) {
        double t = static_cast<double>(i) / SAMPLE_RATE;
        double envelope = std::exp(-7.0 * t / length);
        double noiseEnvelope = std::exp(-25.0 * t / length);
        noiseState = noiseState * 1664525u + 1013904223u;
        double noise = static_cast<double>(noiseState >> 8) / 8388608.0 - 1.0;
        double phase = 2.0 * std::numbers::pi * click.toneHz * t;
        double tone = std::cos(phase) + click.overtone * std::cos(2.76 * phase);
        double tail = std::min(1.0, static_cast<double>(count - 1 - i) / (count * 0.1));
        wave[static_cast<size_t>(i)] =
            (envelope * tone + click.noise * noiseEnvelope * noise) * tail;
        peak = std::max(peak, std::abs(wave[static_cast<size_t>(i)]));
    }

    Bytes out;
    uint32_t dataBytes = static_cast<uint32_t>(count) * 2;
    putTag(out, "RIFF");
    put32(out, 36 + dataBytes);
    putTag(out, "WAVE");
    putTag(out, "fmt ");
    put32(out, 16);
    put16(out, 1);  // PCM
    put16(out, 1);  // mono
    put32(out, SAMPLE_RATE);
    put32(out, SAMPLE_RATE * 2);
    put16(out, 2);
    put16(out, 16);
    putTag(out, "data");
    put32(out, dataBytes);
    for (double sample : wave) {
        auto value = static_cast<int32_t>(std::lround(sample / peak * 32767.0));
        put16(out, static_cast<uint16_t>(static_cast<int16_t>(value)));
    }
    return out;
}

struct Resource {
    std::string name;
    Bytes bytes;
};

std::vector<Resource> makeAll() {
    std::vector<Resource> all = {{"klotterin_256.ico", makeIcon(256)},
                                 {"klotterin_32.ico", makeIcon(32)}};
    for (const Click& click : CLICKS) {
        all.push_back({click.fileName, makeClick(click)});
    }
    return all;
}

Bytes readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

}  // namespace

int main(int argc, char** argv) {
    bool check = argc == 3 && std::string(argv[1]) == "--check";
    if (argc != 2 && !check) {
        std::cerr << "usage: make_resources [--check] FOLDER\n";
        return 2;
    }
    std::string folder = std::string(argv[argc - 1]) + "/";
    int failures = 0;
    for (const Resource& resource : makeAll()) {
        if (check) {
            if (readFile(folder + resource.name) != resource.bytes) {
                std::cerr << folder << resource.name
                          << " is not what make_resources makes: run scripts/make_resources.sh\n";
                ++failures;
            }
        } else if (!writeFile(folder + resource.name, resource.bytes)) {
            std::cerr << "make_resources: cannot write " << folder << resource.name << "\n";
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
