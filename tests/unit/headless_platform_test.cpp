#include "platform/headless/headless_platform.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

#ifndef _WIN32
// The data folder comes from the environment as UTF-8; a non-ASCII home must not turn into
// another path.
TEST(HeadlessPlatform, KnownFolderDecodesTheEnvironmentAsUtf8) {
    const char* saved = std::getenv("XDG_DATA_HOME");
    const std::string previous = saved ? saved : "";
    struct Case {
        const char* bytes;
        std::wstring wide;
    };
    for (const Case& c : {Case{"/home/gr\xC3\xBC\xC3\x9F"
                               "e/data",
                               L"/home/gr\u00FC\u00DFe/data"},
                          Case{"/tmp/\xE2\x82\xAC\xF0\x9F\xA7\xB1", L"/tmp/\u20AC\U0001F9F1"},
                          Case{"/tmp/bad\xC3", L"/tmp/bad\uFFFD"}}) {
        setenv("XDG_DATA_HOME", c.bytes, 1);
        EXPECT_EQ(HeadlessPlatform{}.knownFolder, c.wide);
    }
    if (saved) {
        setenv("XDG_DATA_HOME", previous.c_str(), 1);
    } else {
        unsetenv("XDG_DATA_HOME");
    }
}
#endif

}  // namespace
