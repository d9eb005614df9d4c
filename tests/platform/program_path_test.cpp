/*
 * Checks that the running program's path is absolute and names a real file, and that paths convert
 * between CP932 and UTF-8, leniently towards UTF-8 but with an exception towards CP932.
 */
#include "platform/program_path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

namespace kanadex {
namespace {

TEST(ProgramPathTest, NamesThisRunningProgram) {
    const std::string path = ProgramPath();
    // Stops the test here on an empty path, since front() on an empty string is undefined.
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.front(), '/');
    EXPECT_EQ(std::filesystem::path(path).filename(), "kanadex_core_tests");
    EXPECT_TRUE(std::filesystem::is_regular_file(path));
}

TEST(ProgramPathTest, StoredAndNativePathsConvertBothWays) {
    constexpr struct {
        const char* cp932;
        const char* native;
    } kCases[] = {
        {"/home/u/tel.csv", "/home/u/tel.csv"},
        {"/home/\x95\x5c/\x83\x5c\x81\x60.csv", "/home/表/ソ～.csv"},
        {"/\x8e\x9e\x8d\x8f\x95\x5c\x82\x50/\xb1", "/時刻表１/\uff71"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.native);
        // In the second case 95 5C must become one character, 表, although 5C alone is a backslash.
        EXPECT_EQ(NativePath(c.cp932), c.native);
        EXPECT_EQ(Cp932Path(c.native), c.cp932);
    }
}

TEST(ProgramPathTest, StoredPathWithInvalidBytesStillOpensSomething) {
    // The pair 85 40 gives a single U+FFFD, and the rest of the path is kept.
    EXPECT_EQ(NativePath("/a/\x85\x40.csv"), "/a/\ufffd.csv");
}

TEST(ProgramPathTest, NativePathThatCp932CannotHoldIsRefused) {
    // é has no CP932 code, and a lone FF byte is not valid UTF-8.
    for (const char* native : {"/home/jos\u00e9/tel.csv", "/home/\xff/tel.csv"}) {
        SCOPED_TRACE(native);
        try {
            Cp932Path(native);
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(error.what(),
                      std::string(native) + " には Shift-JIS で表せない文字があります");
        }
    }
}

}  // namespace
}  // namespace kanadex
