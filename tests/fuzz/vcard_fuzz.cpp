// Any bytes: the vCard reader reads them or refuses them with its own error; every card read
// becomes a line of exactly seven fields with no line end or Ctrl-Z in it, whose export reads
// back as one card.
#include "fuzz/fuzz_check.h"
#include "contacts_core/vcard_export.h"
#include "contacts_core/vcard_import.h"
#include "contacts_core/vcard_reader.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

using kanadex::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::vector<kanadex::VCard> cards;
    try {
        cards = kanadex::ReadVCards(bytes);
    } catch (const kanadex::VCardError&) {
        return 0;
    }
    const kanadex::ContactsHeader header = kanadex::ContactsHeaderFrom({});
    for (const bool substitute : {false, true}) {
        const kanadex::ImportPlan plan = kanadex::PlanImport(
            cards, header, header.fields, kanadex::kDefaultUnknownKey, substitute, {});
        Check(plan.cards.size() == cards.size(), "every card is planned");
        for (const kanadex::ImportCard& card : plan.cards) {
            const std::string& line = card.line;
            Check(std::count(line.begin(), line.end(), ',') == 6, "a line of seven fields");
            Check(line.find_first_of("\r\n\x1a") == std::string::npos, "no line end or Ctrl-Z");
            Check(substitute || card.unstorable.empty() ==
                                    (card.outcome != kanadex::CardOutcome::Unstorable),
                  "a card CP932 cannot hold is told");
            const std::vector<kanadex::VCard> back =
                kanadex::ReadVCards(kanadex::VCardsFromLines({line}));
            Check(back.size() == 1, "an exported line reads back as one card");
        }
    }
    return 0;
}
