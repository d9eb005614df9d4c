#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace kanadex {

// The dictionary the program reads names with, and the Debian package that installs it.
inline constexpr const char* kNameDictionary = "/var/lib/mecab/dic/ipadic-utf8";
inline constexpr const char* kNameDictionaryPackage = "mecab-ipadic-utf8";

// Guesses how a name is read, with MeCab and a dictionary of its. MeCab is loaded when the
// guesser opens, not linked: without it or without the dictionary the program runs as before,
// with the readings unknown.
class ReadingGuesser {
public:
    // None when libmecab or the dictionary in folder cannot be loaded.
    static std::unique_ptr<ReadingGuesser> Open(const std::string& folder);
    ~ReadingGuesser();
    ReadingGuesser(const ReadingGuesser&) = delete;
    ReadingGuesser& operator=(const ReadingGuesser&) = delete;

    // The reading of a name (UTF-8) in hiragana, a blank between the readings of its parts
    // where the name has blanks between them. Each part is read as a whole where the dictionary
    // knows it as a family name (the first of several parts) or a given name (the others), else
    // word by word. Old and variant kanji are read as their common forms, kana as they sound.
    // None when a part holds something that has no reading (a Latin letter, a kanji the
    // dictionary does not know).
    std::optional<std::string> Guess(std::string_view name);
    // Closes the dictionary, whose pages a pass over a large file has brought into memory, until
    // the next guess opens it again (in a few milliseconds).
    void Rest();

private:
    struct MeCab;
    explicit ReadingGuesser(std::unique_ptr<MeCab> mecab);
    std::optional<std::u16string> ReadPart(const std::u16string& part, bool family);

    std::unique_ptr<MeCab> mecab_;
};

}  // namespace kanadex
