#pragma once

#include <string>
#include <vector>

namespace kanadex::test {

// Lines whose order hangs on more than their first characters: kana kinds and widths, marks
// that read the character before them, the NEC and IBM codes of one character, bytes no table
// holds, long common beginnings, lines that begin other lines, and header lines.
inline std::vector<std::string> TrickyLines() {
    const std::string prefix = "\x82\xb3,\x8d\xb2\x93\xa1 \x89\xd4\x8e\x71,03-1234-5678,,,,";
    std::string longPrefix = "\x82\xa0,";
    for (int i = 0; i < 40; ++i) {
        longPrefix += "\x88\x9f";  // 亜
    }
    return {
        "",
        "0,kana,\x93\x64\x98\x62,FAX,,,",  // 電話
        "0,\x89\xc6\x91\xb0",              // 家族
        "0", prefix, prefix + "x",
        "\x82\xb3,\x8d\xb2\x93\xa1",  // さ,佐藤
        "\x82\xb3,\x8d\xb2\x93\xa1 1,03-0000-1,,,,", "\x82\xb3,\x8d\xb2\x93\xa1 10,03-0000-10,,,,",
        "\x82\xb3,\x8d\xb2\x93\xa1 2,03-0000-2,,,,",
        "\x82\xa0,a",        // あ
        "\x83\x41,a",        // ア
        "\xb1,a",            // ｱ
        "\x83\x4b",          // ガ
        "\xb6\xde",          // ｶﾞ
        "\x83\x4a\x81\x4a",  // カ゛
        "\x83\x4a\x81\x5b",  // カー
        "\x83\x4a\x83\x41",  // カア
        "\x82\xa9\x81\x54",  // かゝ
        "\x82\xa9\x82\xa9",  // かか
        // ≒ as NEC and JIS, 纊 and ⅰ as NEC-selected and IBM, Ⅰ as NEC and IBM.
        "\x87\x90", "\x81\xe0", "\xed\x40", "\xfa\x5c", "\xee\xef", "\xfa\x40", "\x87\x54",
        "\xfa\x4a", "\x80", "\xa0", "\x82", "\x82 a", "\x85\x40", "\xfd\xfe\xff",
        "\x88\x9f\x80\x88\x9f", "\x88\x9f\x85\x40\x88\x9f", longPrefix, longPrefix + "a",
        longPrefix + "b", longPrefix + "A",
        longPrefix + "\x82\x60",  // Ａ
        longPrefix + "\x80", "abc", "ABC", "ab", std::string("a\0b", 3), "a", "\x95\x5c",
        "\\",  // 表 has 0x5C as its second byte
    };
}

// Keys (the field before a line's first comma) whose order against another key hangs on what
// follows them: one key the beginning of another, letters equal but for kind, width or voicing,
// marks that read the character before them, control codes no level weighs, bytes no table
// holds, a lone first byte, and the full-width comma, a letter that weighs as the comma does.
inline std::vector<std::string> TrickyKeys() {
    return {
        "", "0", "1", "10", "a", "A",
        "\x82\x60",              // Ａ
        "\x82\xa0",              // あ
        "\x82\xa9",              // か
        "\x83\x4a",              // カ
        "\xb6",                  // ｶ
        "\x82\xaa",              // が
        "\x82\xa9\x82\xab",      // かき
        "\x82\xa9\x82\xa0",      // かあ
        "\x82\xa9\x81\x5b",      // かー
        "\x83\x4a\x81\x5b",      // カー
        "\xb6\xb0",              // ｶｰ
        "\x82\xa9\x81\x54",      // かゝ
        "\x81\x5b",              // ー
        "\x82\xa9\x01", "\x01\x82\xa9", "\x7f",
        "\x82\xa9 ",             // か and a space
        "\x82",                  // a lone first byte
        "\x82\xa9\x82",          // か and a lone first byte
        "\x80", "\xa0",
        "\x81\x43",              // ，
        "\x82\xa9\x81\x43",      // か，
        "\x82\xa9\x81\x43\x82\xab",  // か，き
        "\x82\xb3",              // さ
    };
}

// What follows a key and its comma in the lines made of TrickyKeys.
inline std::vector<std::string> TrickyTails() {
    return {
        "", ",", "x", "0", "A,b",
        "\x82\xa0",      // あ
        "\x82\xf1",      // ん
        "\x81\x5b",      // ー
        "\x81\x43",      // ，
        "\x82", "\x01",
        "\x8d\xb2\x93\xa1 1,03-0000-1,,,,",  // 佐藤 1
    };
}

// Every tricky key with every tricky tail after its comma, and each key alone, a line without a
// comma.
inline std::vector<std::string> TrickyKeyedLines() {
    std::vector<std::string> lines;
    for (const std::string& key : TrickyKeys()) {
        lines.push_back(key);
        for (const std::string& tail : TrickyTails()) {
            lines.push_back(key + "," + tail);
        }
    }
    return lines;
}

}  // namespace kanadex::test
