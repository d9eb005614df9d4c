#pragma once

#include "readings/reading_guesser.h"
#include "readings/user_readings.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace kanadex {

// A name's reading, UTF-8 kana, and whether it is a guess rather than what a person typed.
struct NameReading {
    std::string text;
    bool guessed = true;
};

// The readings of names, each guessed once and kept while the program runs: a person's own
// reading first, else the guess. Names and the keys of the cache are CP932 bytes.
class NameReadings {
public:
    // Either may be missing: without a guesser only typed readings are known, without a store
    // none can be typed.
    NameReadings(std::unique_ptr<ReadingGuesser> guesser, std::unique_ptr<UserReadings> typed);

    // Whether names are guessed at all.
    bool Guessing() const { return guesser_ != nullptr; }
    // Whether readings a person types can be kept.
    bool Typing() const { return typed_ != nullptr; }

    // None when the name has no reading: it is not guessed and cannot be (a Latin name, an
    // unknown kanji, no dictionary).
    const std::optional<NameReading>& Of(std::string_view name);
    // As Of, without keeping the reading for later: for a pass over a whole file, which keeps
    // what it reads itself, so that a million names are not held twice.
    std::optional<std::string> Read(std::string_view name) const;
    // The name's reading as guessed, whatever was typed for it.
    std::optional<std::string> Guess(std::string_view name) const;
    // The reading of a name's first part, its family name, for a name (UTF-8) that came from
    // elsewhere: the part of its reading up to the first blank where the whole name has one,
    // else the guess of the part up to the name's first blank.
    std::optional<NameReading> FamilyReading(std::string_view name);
    // Closes the dictionary until the next guess (ReadingGuesser::Rest).
    void Rest();
    // Keeps a typed reading of name (UTF-8; empty forgets it, leaving the guess). Throws
    // std::system_error when it cannot be kept, std::invalid_argument for a reading that is not
    // kana (IsReadingText).
    void SetTyped(std::string_view name, std::string_view reading);

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const {
            return std::hash<std::string_view>{}(text);
        }
    };

    std::unique_ptr<ReadingGuesser> guesser_;
    std::unique_ptr<UserReadings> typed_;
    std::unordered_map<std::string, std::optional<NameReading>, Hash, std::equal_to<>> cache_;
};

// Whether text (UTF-8) may be kept as a reading: kana and blanks, with some kana.
bool IsReadingText(std::string_view text);

// The readings the program uses: the dictionary kNameDictionary and the file UserReadingsFile,
// opened at the first use. Tests give their own through SetProgramReadings.
NameReadings& ProgramReadings();
void SetProgramReadings(std::unique_ptr<NameReadings> readings);
// Readings as ProgramReadings opens them, of their own: for work on another thread, since one
// NameReadings is never used from two threads at once.
std::unique_ptr<NameReadings> OpenProgramReadings();

}  // namespace kanadex
