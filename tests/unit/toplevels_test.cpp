#include "app/toplevels.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

struct ToplevelsCase {
    const char* name;
    std::vector<ToplevelFacts> toplevels;
    std::optional<size_t> output;
};

TEST(FullScreenOutput, OnlyTheActivatedFullScreenWindowStandsItsOutputAside) {
    const ToplevelsCase cases[] = {
        {"no windows", {}, std::nullopt},
        {"activated, not full screen", {{true, false, {0}}}, std::nullopt},
        {"full screen, another window activated",
         {{false, true, {1}}, {true, false, {0}}},
         std::nullopt},
        {"activated full screen on the second output", {{false, false, {0}}, {true, true, {1}}}, 1},
        {"activated full screen on no output yet", {{true, true, {}}}, std::nullopt},
        {"spanning two outputs: its first", {{true, true, {1, 0}}}, 1},
    };
    for (const ToplevelsCase& c : cases) {
        EXPECT_EQ(fullScreenOutputOf(c.toplevels), c.output) << c.name;
    }
}

}  // namespace
