/*
 * Answers how a name is read by asking the typed readings first and the guesser second. Of
 * remembers each answer, absences included, while Read looks at the same cache without adding to
 * it. SetTyped saves to the store and then drops the cached answer, so the next lookup sees the
 * change. One instance, opened on demand, serves the whole program and can be swapped.
 */
#include "readings/name_readings.h"

#include "platform/code_page.h"
#include "readings/kana.h"

#include <unicode/unistr.h>

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace kanadex {
namespace {

std::unique_ptr<NameReadings>& Program() {
    static std::unique_ptr<NameReadings> readings;
    return readings;
}

// A store that cannot be read is not used, so that no change replaces readings unseen.
std::unique_ptr<UserReadings> OpenedUserReadings() {
    try {
        return std::make_unique<UserReadings>(UserReadingsFile());
    } catch (const std::system_error&) {
        return nullptr;
    }
}

}  // namespace

NameReadings::NameReadings(std::unique_ptr<ReadingGuesser> guesser,
                           std::unique_ptr<UserReadings> typed)
    : guesser_(std::move(guesser)), typed_(std::move(typed)) {}

// The reference points into the cache and stays valid while other names are added, but SetTyped
// for this name ends it.
const std::optional<NameReading>& NameReadings::Of(std::string_view name) {
    if (const auto found = cache_.find(name); found != cache_.end()) {
        return found->second;
    }
    std::optional<NameReading> reading;
    if (const std::string* typed = typed_ ? typed_->Find(name) : nullptr) {
        reading = NameReading{*typed, false};
    } else if (std::optional<std::string> guess = Guess(name)) {
        reading = NameReading{std::move(*guess), true};
    }
    return cache_.emplace(std::string(name), std::move(reading)).first->second;
}

std::optional<std::string> NameReadings::Read(std::string_view name) const {
    // A cached absence counts as an answer too: it returns none without another guess.
    if (const auto found = cache_.find(name); found != cache_.end()) {
        return found->second ? std::optional(found->second->text) : std::nullopt;
    }
    if (const std::string* typed = typed_ ? typed_->Find(name) : nullptr) {
        return *typed;
    }
    return Guess(name);
}

std::optional<std::string> NameReadings::Guess(std::string_view name) const {
    return guesser_ ? guesser_->Guess(Cp932ToUtf8(name)) : std::nullopt;
}

std::optional<NameReading> NameReadings::FamilyReading(std::string_view name) {
    const Cp932Encoding stored = Utf8ToCp932(name);
    // A name that CP932 cannot hold has no key here, so it goes straight to the guess below.
    if (stored.unmappable.empty()) {
        if (const std::optional<NameReading>& whole = Of(stored.bytes)) {
            // The reading やまだ たろう gives やまだ; without a blank, find returns npos and the whole
            // reading is taken.
            return NameReading{whole->text.substr(0, whole->text.find(' ')), whole->guessed};
        }
    }
    // npos is the largest value, so min picks whichever blank comes first, and the whole name when
    // there is none.
    const std::size_t blank = std::min(name.find(' '), name.find("\u3000"));
    const std::optional<std::string> family =
        guesser_ ? guesser_->Guess(name.substr(0, blank)) : std::nullopt;
    return family ? std::optional(NameReading{*family, true}) : std::nullopt;
}

void NameReadings::Rest() {
    if (guesser_) {
        guesser_->Rest();
    }
}

void NameReadings::SetTyped(std::string_view name, std::string_view reading) {
    if (!reading.empty() && !IsReadingText(reading)) {
        throw std::invalid_argument("a reading is written in kana");
    }
    if (!typed_) {
        throw std::system_error(std::make_error_code(std::errc::io_error),
                                "cannot read the readings in " + UserReadingsFile());
    }
    typed_->Set(name, reading);
    // Erased after Set has returned: if saving throws, the cached answer still matches the store.
    cache_.erase(std::string(name));
}

bool IsReadingText(std::string_view text) {
    const icu::UnicodeString decoded =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    std::u16string kana(decoded.getBuffer(), static_cast<std::size_t>(decoded.length()));
    // Blanks go first because IsKana accepts none; text of blanks alone ends up empty, which
    // IsKana refuses.
    std::erase_if(kana, [](char16_t c) { return c == u' ' || c == u'\u3000'; });
    return IsKana(kana);
}

NameReadings& ProgramReadings() {
    // A reference to the holder, so the assignment below fills it for later calls.
    // SetProgramReadings destroys the old instance, and with it what earlier callers were given;
    // setting null makes the next call open anew.
    std::unique_ptr<NameReadings>& readings = Program();
    if (!readings) {
        readings = OpenProgramReadings();
    }
    return *readings;
}

std::unique_ptr<NameReadings> OpenProgramReadings() {
    return std::make_unique<NameReadings>(ReadingGuesser::Open(kNameDictionary),
                                          OpenedUserReadings());
}

void SetProgramReadings(std::unique_ptr<NameReadings> readings) {
    Program() = std::move(readings);
}

}  // namespace kanadex
