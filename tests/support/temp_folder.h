#pragma once

#include <filesystem>
#include <string_view>

// A folder of its own below the system's temporary folder, made new (never one left from an
// earlier run) and removed with everything in it when this goes. It is the path it names,
// so that tests and benchmarks use it as they would any folder.
class TempFolder : public std::filesystem::path {
public:
    explicit TempFolder(std::string_view prefix);
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
};
