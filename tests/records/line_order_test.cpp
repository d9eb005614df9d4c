#include "records/line_order.h"

#include <gtest/gtest.h>

#include <unicode/uloc.h>

namespace kanadex {
namespace {

class LineOrderTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        UErrorCode error = U_ZERO_ERROR;
        uloc_setDefault("ja_JP", &error);
        ASSERT_TRUE(U_SUCCESS(error));
    }
};

// CP932: あ 82 A0, い 82 A2, か 82 A9.
const char kHeader[] = "0,,Tel,Fax,,,";
const char kA[] = "\x82\xa0,\x82\xa0\x82\xa0,,,,,";
const char kI[] = "\x82\xa2,\x82\xa2,,,,,";
const char kKa[] = "\x82\xa9,\x82\xa9,,,,,";

TEST_F(LineOrderTest, NewLineGoesBeforeTheFirstLineThatSortsAfterIt) {
    const struct {
        const char* what;
        LineList lines;
        const char* newLine;
        std::size_t position;
    } kCases[] = {
        {"empty file", {}, kA, 0},
        {"in order", {kHeader, kA, kKa}, kI, 2},
        {"after every line", {kHeader, kA, kI}, kKa, 3},
        {"after lines equal to it", {kA, kI, kI, kKa}, kI, 3},
        {"file out of order", {kKa, kA, kI}, kI, 0},
        {"header after the records", {kKa, kHeader}, kA, 0},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(InsertPosition(c.lines, c.newLine), c.position);
    }
}

}  // namespace
}  // namespace kanadex
