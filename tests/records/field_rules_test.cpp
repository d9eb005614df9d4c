/*
 * Checks which fault is reported for the CP932 bytes of a field, and which one wins when several
 * apply: text that cannot be converted comes before a comma, and a comma before a line break or
 * control character.
 */
#include "records/field_rules.h"

#include "platform/code_page.h"

#include <gtest/gtest.h>

#include <string>

namespace kanadex {
namespace {

TEST(FieldRulesTest, EachRuleIsFoundWhereverItIsBroken) {
    using std::string_literals::operator""s;
    const struct {
        // A std::string with the s suffix keeps bytes after a NUL; as a plain literal, "a\0b"
        // would end after "a".
        std::string bytes;
        FieldFault fault;
    } cases[] = {
        {"", FieldFault::kNone},
        {"03-1234-5678", FieldFault::kNone},
        // 表 and ソ end in 0x5C, Ｃ in "b": second bytes that are no control character.
        {"\x95\x5C\x83\x5C\x82\x62", FieldFault::kNone},
        {"<BR>\t ", FieldFault::kNone},
        {"a,b", FieldFault::kComma},
        {",", FieldFault::kComma},
        {"03-1234-5678\r\n", FieldFault::kLineBreakOrControl},
        {"\r", FieldFault::kLineBreakOrControl},
        {"a\nb", FieldFault::kLineBreakOrControl},
        {"1\x1a", FieldFault::kLineBreakOrControl},
        {"a\0b"s, FieldFault::kLineBreakOrControl},
        {"\0"s, FieldFault::kLineBreakOrControl},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        EXPECT_EQ(FieldFaultOf(c.bytes), c.fault);
        // Holds because no row has both a comma and a control character; that mix is tested after
        // the loop.
        EXPECT_EQ(HoldsLineBreakOrControl(c.bytes), c.fault == FieldFault::kLineBreakOrControl);
    }
    // The comma is named first: it is the rule people meet most.
    EXPECT_EQ(FieldFaultOf("\r\n,"), FieldFault::kComma);
}

TEST(FieldRulesTest, ATextCp932CannotHoldIsRefusedBeforeItsBytesAreLookedAt) {
    EXPECT_EQ(FieldFaultOf(Utf8ToCp932("山田")), FieldFault::kNone);
    // The emoji has no CP932 code, so this fault is reported although the text also holds a comma
    // and a line break.
    EXPECT_EQ(FieldFaultOf(Utf8ToCp932("🎉,\r\n")), FieldFault::kNotInCp932);
    EXPECT_EQ(FieldFaultOf(Utf8ToCp932("山,田")), FieldFault::kComma);
    EXPECT_EQ(FieldFaultOf(Utf8ToCp932("山\x1a")), FieldFault::kLineBreakOrControl);
}

}  // namespace
}  // namespace kanadex
