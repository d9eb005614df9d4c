#pragma once

#include "contacts_core/contact_fields.h"
#include "contacts_core/identity_store.h"
#include "records/line_list.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace kanadex {

class NameReadings;

// Every record of a data file's lines, header and blank lines left out, as vCard 3.0 in UTF-8
// with CR LF: the UID of RecordUids, FN, N cut at the first blank (half or full width; a name
// in Latin letters is "given family"), the reading as X-PHONETIC-LAST-NAME and
// X-PHONETIC-FIRST-NAME (the one the record came with, else with readings the one typed or
// guessed, else the kana of its key), the detail fields whose captions name a kind as TEL or
// EMAIL, the others and the memo as NOTE, the tab's caption as CATEGORIES and the key as
// X-KANADEX-KEY.
std::string VCardsFromLines(const LineList& lines, const IdentityStore& identities = IdentityStore(),
                            NameReadings* readings = nullptr);

// One record as VCardsFromLines writes it, under the header of its file and with its UID.
std::string VCardFromLine(std::string_view line, const ContactsHeader& header,
                          const std::string& uid, const RecordIdentity* identity,
                          NameReadings* readings = nullptr);

// The records of dataFile into outFile, which is replaced crash-safe; returns how many. The
// UIDs given are kept among dataFile's identities, so that an edit keeps them. An error names
// the file it is about.
std::size_t ExportVCards(const std::string& dataFile, const std::string& outFile,
                         NameReadings* readings = nullptr);

// An export must not replace a file the program keeps: dataFile, the four data sets' files or
// the settings file, under whatever name leads to it. Throws VCardError naming the file.
void RefuseProgramFiles(const std::string& outFile, const std::string& dataFile);

}  // namespace kanadex
