#pragma once

#include "records/line_list.h"

#include <cstddef>
#include <string>

namespace kanadex {

class NameReadings;

// Every record of a data file's lines, header lines left out, as vCard 3.0 in UTF-8 with CR LF:
// FN, N cut at the first blank, the detail fields whose captions name a kind as TEL or EMAIL,
// the others and the memo as NOTE, the tab's caption as CATEGORIES and the key as X-KANADEX-KEY.
// With readings, the name's reading (typed or guessed) cut at its first blank as
// X-PHONETIC-LAST-NAME and X-PHONETIC-FIRST-NAME, which phones sort their contacts by.
std::string VCardsFromLines(const LineList& lines, NameReadings* readings = nullptr);

// The records of dataFile into outFile, which is replaced crash-safe; returns how many. An
// error names the file it is about.
std::size_t ExportVCards(const std::string& dataFile, const std::string& outFile,
                         NameReadings* readings = nullptr);

}  // namespace kanadex
