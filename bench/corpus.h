#pragma once

#include <cstddef>
#include <string>

namespace kanadex::bench {

// A data file of the given number of records, as a user's would be: records over the 45 kana
// keys with more names under か, さ and た than under ぬ or を, a tenth in the five groups and a
// few under custom keys, names of 2 to 6 kanji or kana (some in half-width kana or ASCII), four
// detail fields, memos of 0 to 3 lines, and header lines, in the order the program keeps them
// in. Files are written once, with a fixed seed, into a cache folder beside the benchmark program
// and reused by later runs.
const std::string& CorpusFile(std::size_t records);

// か, the busiest key: a fifth of all records, so 20,000 names at 100,000 records.
inline const std::string kBusiestKey = "\x82\xa9";

// さ, a common key: a few percent of the records.
inline const std::string kTypicalKey = "\x82\xb3";

// "10k", "100k", "1M".
std::string SizeLabel(std::size_t records);

}  // namespace kanadex::bench
