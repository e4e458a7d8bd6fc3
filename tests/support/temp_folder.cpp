#include "tests/support/temp_folder.h"

#include <random>
#include <string>
#include <system_error>

namespace {

std::filesystem::path makeFreshFolder(std::string_view prefix) {
    std::random_device random;
    for (;;) {
        std::filesystem::path candidate = std::filesystem::temp_directory_path() /
                                          (std::string(prefix) + std::to_string(random()));
        if (std::filesystem::create_directory(candidate)) {
            return candidate;
        }
    }
}

}  // namespace

TempFolder::TempFolder(std::string_view prefix) : std::filesystem::path(makeFreshFolder(prefix)) {}

TempFolder::~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(*this, ignored);
}
