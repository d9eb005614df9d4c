/*
 * Turns generated records into vCard text in which each key arrives as a phonetic last name, and
 * writes that text to a scratch file for an import to read.
 */
#include "cards_file.h"

#include "corpus.h"
#include "window_fixture.h"

#include "contacts_core/vcard_export.h"
#include "records/data_file.h"

#include <fstream>

namespace kanadex::bench {

std::string CardsFile(std::size_t cards) {
    LineList lines;
    // The record count seeds the corpus generator, so 5,001 records are drawn differently from the
    // 5,000 of the target file instead of extending them.
    LoadAllLines(CorpusFile(cards + 1), lines);
    const std::string exported = VCardsFromLines(lines);
    const std::string own = "X-KANADEX-KEY:";
    std::string vcards;
    std::size_t from = 0;
    for (std::size_t at; (at = exported.find(own, from)) != std::string::npos;
         from = at + own.size()) {
        vcards.append(exported, from, at - from).append("X-PHONETIC-LAST-NAME:");
    }
    vcards.append(exported, from);
    const std::string path = ScratchCopy(CorpusFile(cards), "cards") + ".vcf";
    std::ofstream(path, std::ios::binary) << vcards;
    return path;
}

}  // namespace kanadex::bench
