#include "readings/name_readings.h"

#include "readings/kanji_variants.h"
#include "support/cp932.h"
#include "support/readings.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace kanadex {
namespace {

std::unique_ptr<ReadingGuesser> Dictionary() {
    auto guesser = ReadingGuesser::Open(kNameDictionary);
    EXPECT_NE(guesser, nullptr) << "install " << kNameDictionaryPackage;
    return guesser;
}

// Names as address books hold them, read with the dictionary the program uses.
TEST(NameReadingsTest, ReadsNamesAsTheyAreCalled) {
    const auto guesser = Dictionary();
    ASSERT_NE(guesser, nullptr);
    struct Case {
        const char* name;
        std::optional<std::string> reading;
    };
    const Case cases[] = {
        {"佐藤", "さとう"},
        {"鈴木", "すずき"},
        {"渡辺", "わたなべ"},
        {"佐々木", "ささき"},
        {"長谷川", "はせがわ"},
        {"東海林", "しょうじ"},
        // A family name before the plain word the sentence's best path would take (へいや).
        {"平野", "ひらの"},
        {"小野", "おの"},
        // Family and given name, each read as a name, with the blank between them kept.
        {"山田 太郎", "やまだ たろう"},
        {"山田　花子", "やまだ はなこ"},
        {"山田太郎", "やまだたろう"},
        {"田中 一郎", "たなか いちろう"},
        {"佐藤 直樹", "さとう なおき"},
        {"鈴木 恵", "すずき めぐみ"},
        // Old and variant forms read as their common forms.
        {"髙橋", "たかはし"},
        {"山﨑", "やまざき"},
        {"渡邊", "わたなべ"},
        {"渡邉 美咲", "わたなべ みさき"},
        {"齋藤", "さいとう"},
        {"齊藤", "さいとう"},
        {"濵田", "はまだ"},
        {"濱田", "はまだ"},
        {"澤田", "さわだ"},
        {"櫻井", "さくらい"},
        {"廣瀬", "ひろせ"},
        {"德永", "とくなが"},
        // Kana read as they sound, in hiragana.
        {"さくら", "さくら"},
        {"ヤマダ", "やまだ"},
        {"ﾔﾏﾀﾞ ﾀﾛｳ", "やまだ たろう"},
        // Nothing to read, or a part that cannot be read: no reading rather than half of one.
        {"John Smith", std::nullopt},
        {"山田 John", std::nullopt},
        {"", std::nullopt},
        {"　", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(guesser->Guess(c.name), c.reading);
    }
    // A dictionary closed to give back its memory opens again at the next guess.
    guesser->Rest();
    EXPECT_EQ(guesser->Guess("平野"), "ひらの");
}

TEST(NameReadingsTest, VariantKanjiFoldToTheirCommonForms) {
    const std::u16string variants = u"髙﨑邊邉齋齊濵濱澤櫻廣德嶋";
    const std::u16string common = u"高崎辺辺斎斉浜浜沢桜広徳島";
    std::u16string folded = variants + u"山田ア";
    FoldKanjiVariants(folded);
    EXPECT_EQ(folded, common + u"山田ア");
}

// A reading the person typed wins over the guess, is kept between runs, and once forgotten
// leaves the guess again.
TEST(NameReadingsTest, ATypedReadingWinsAndIsKept) {
    test::TempDir dir;
    const std::string file = dir.File("state/readings");
    const std::string kito = test::Cp932("鬼頭 健");
    {
        const auto readings = test::Readings(file);
        ASSERT_TRUE(readings->Of(kito));
        EXPECT_EQ(readings->Of(kito)->text, "おにがしら けん");
        EXPECT_TRUE(readings->Of(kito)->guessed);
        readings->SetTyped(kito, "きとう けん");
        EXPECT_EQ(readings->Of(kito)->text, "きとう けん");
        EXPECT_FALSE(readings->Of(kito)->guessed);
        EXPECT_EQ(readings->Read(kito), "きとう けん");
        EXPECT_EQ(readings->Guess(kito), "おにがしら けん");
        EXPECT_THROW(readings->SetTyped(kito, "kito"), std::invalid_argument);
    }
    const auto again = test::Readings(file);
    EXPECT_EQ(again->Of(kito)->text, "きとう けん");
    again->SetTyped(kito, "");
    EXPECT_EQ(again->Of(kito)->text, "おにがしら けん");
    EXPECT_TRUE(again->Of(kito)->guessed);
}

// Without libmecab's dictionary the program reads no name, and typed readings still hold.
TEST(NameReadingsTest, WithoutTheDictionaryOnlyTypedReadingsAreKnown) {
    test::TempDir dir;
    EXPECT_EQ(ReadingGuesser::Open(dir.path()), nullptr);
    EXPECT_EQ(ReadingGuesser::Open(dir.File("missing")), nullptr);
    NameReadings readings(nullptr, std::make_unique<UserReadings>(dir.File("readings")));
    EXPECT_FALSE(readings.Guessing());
    EXPECT_FALSE(readings.Of(test::Cp932("山田")));
    readings.SetTyped(test::Cp932("山田"), "やまだ");
    EXPECT_EQ(readings.Of(test::Cp932("山田"))->text, "やまだ");
}

TEST(NameReadingsTest, AReadingIsKanaWithBlanksBetweenItsParts) {
    struct Case {
        const char* text;
        bool reading;
    };
    const Case cases[] = {
        {"やまだ", true},   {"ヤマダ タロウ", true}, {"やまだ　たろう", true}, {"ゔぃーな", true},
        {"山田", false},    {"yamada", false},       {"やま,だ", false},       {"", false},
        {" 　", false},     {"ｰ", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(IsReadingText(c.text), c.reading);
    }
}

}  // namespace
}  // namespace kanadex
