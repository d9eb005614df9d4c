#pragma once

#include <cstddef>
#include <string>

namespace kanadex::bench {

// A .vcf of as many cards, none of them in the corpus file of that many records: another
// corpus's records exported, with each key given as the card's reading, as a phone gives it.
std::string CardsFile(std::size_t cards);

}  // namespace kanadex::bench
