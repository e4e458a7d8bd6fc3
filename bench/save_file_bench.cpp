// Saving and loading a scene of 100,000 klots, against writing and reading the same bytes
// with nothing but the C library and a stream, in the same run.

#include "app/scene_file.h"
#include "klots/klot_store.h"
#include "persist/save_file.h"
#include "platform/headless/headless_platform.h"
#include "tests/support/scene.h"
#include "tests/support/temp_folder.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

constexpr int32_t COLUMNS = 100;
constexpr int32_t ROWS = 1000;

// A grid of 100 by 1,000 linked klots in a folder of its own, which also serves as the
// known folder so that no save reaches the user's data.
class SceneOnDisk : public TestScene {
public:
    SceneOnDisk() {
        freshCore();
        headless.knownFolder = folder_.wstring();
        addGrid(COLUMNS, ROWS, 0, 0);
        bytes_ = formatSaveFile(sceneDataOf(store, physics, renderer));
    }
    ~SceneOnDisk() { store.clear(); }
    fs::path file(const char* name) const { return folder_ / name; }
    const std::string& bytes() const { return bytes_; }

private:
    TempFolder folder_{"klotterin-bench-"};
    std::string bytes_;
};

void countBytes(benchmark::State& state, SceneOnDisk& disk) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(disk.bytes().size()));
    state.counters["klots"] = static_cast<double>(disk.store.klots.size());
}

void BM_Save(benchmark::State& state) {
    SceneOnDisk disk;
    const std::wstring path = disk.file("scene.klot").wstring();
    for (auto _ : state) {
        benchmark::DoNotOptimize(disk.scene.saveTo(path));
    }
    countBytes(state, disk);
}

void BM_WriteRawBytes(benchmark::State& state) {
    SceneOnDisk disk;
    const std::string path = disk.file("raw.klot").string();
    for (auto _ : state) {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        std::fwrite(disk.bytes().data(), 1, disk.bytes().size(), file);
        std::fclose(file);
    }
    countBytes(state, disk);
}

// The same bytes with what makes a save safe: forced to disk, then put in place.
void BM_WriteRawBytesSafely(benchmark::State& state) {
    SceneOnDisk disk;
    const std::string temporary = disk.file("raw.klot.tmp").string();
    const std::string path = disk.file("raw.klot").string();
    for (auto _ : state) {
        std::FILE* file = std::fopen(temporary.c_str(), "wb");
        std::fwrite(disk.bytes().data(), 1, disk.bytes().size(), file);
        std::fflush(file);
#ifndef _WIN32
        fsync(fileno(file));
#endif
        std::fclose(file);
        std::rename(temporary.c_str(), path.c_str());
    }
    countBytes(state, disk);
}

void BM_Load(benchmark::State& state) {
    SceneOnDisk disk;
    const fs::path path = disk.file("scene.klot");
    disk.scene.saveTo(path.wstring());
    // Far more klots than a file may hold: the limit is lifted, so that reading the whole
    // text is what is timed.
    const SaveReadLimits limits{static_cast<size_t>(COLUMNS) * ROWS, uint64_t{1} << 30};
    for (auto _ : state) {
        state.PauseTiming();
        disk.store.clear();
        state.ResumeTiming();
        std::ifstream file(path, std::ios::binary);
        applySceneData(readSaveFile(*file.rdbuf(), limits), disk.store, disk.physics,
                       disk.renderer);
    }
    countBytes(state, disk);
}

void BM_ReadRawBytes(benchmark::State& state) {
    SceneOnDisk disk;
    const fs::path path = disk.file("scene.klot");
    disk.scene.saveTo(path.wstring());
    std::string text;
    for (auto _ : state) {
        std::ifstream file(path, std::ios::binary);
        text.resize(static_cast<size_t>(fs::file_size(path)));
        file.read(text.data(), static_cast<std::streamsize>(text.size()));
        benchmark::DoNotOptimize(text.data());
    }
    countBytes(state, disk);
}

BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteRawBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteRawBytesSafely)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadRawBytes)->Unit(benchmark::kMillisecond);

}  // namespace
