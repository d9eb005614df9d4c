#include "records/data_file_search.h"

#include "records/data_file.h"
#include "support/cp932.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kanadex {
namespace {

using test::TempDir;
using test::WriteBytes;

const std::vector<std::string> kPageKeys = {test::Cp932("あ"), test::Cp932("か"), test::Cp932("さ"),
                                            "1"};

std::vector<std::string> NamesFound(const RecordSearch& search, std::u16string_view query,
                                    std::size_t first = 0) {
    std::vector<std::string> names;
    for (const SearchHit& hit : search.Find(query, first)) {
        names.emplace_back(search.Name(hit.record));
    }
    return names;
}

// Folded a line at a time, searched after each piece for what the piece added: the same hits in
// the same order as the search of the whole file.
TEST(DataFileSearchTest, FindsTheSameWhenFoldedALineAtATime) {
    TempDir dir;
    const std::string file = dir.File("data.csv");
    WriteBytes(file, test::Cp932("か,K1,03-1,,,,\r\n0,header,k\r\nあ,ka,,,,,k\r\nか,K2,,,,,\r\n"
                                 "zz,K3\r\nか,カ,0312,,,,\r\nさ,x,,,,,k<BR>ｋ\r\n"));
    DataFileSearch whole(file, kPageKeys);
    ASSERT_TRUE(whole.FoldMore(DataFileSearch::kAllLines));
    ASSERT_TRUE(whole.Folded());
    DataFileSearch pieces(file, kPageKeys);
    EXPECT_EQ(pieces.records().size(), 0u);
    const std::vector<std::u16string> queries = {u"k", u"か", u"03", u"0312", u"ｋ"};
    std::vector<std::vector<std::string>> found(queries.size());
    while (!pieces.Folded()) {
        const std::size_t before = pieces.records().size();
        ASSERT_TRUE(pieces.FoldMore(1));
        for (std::size_t q = 0; q < queries.size(); ++q) {
            for (const std::string& name : NamesFound(pieces.records(), queries[q], before)) {
                found[q].push_back(name);
            }
        }
    }
    EXPECT_EQ(pieces.records().size(), 5u);
    for (std::size_t q = 0; q < queries.size(); ++q) {
        EXPECT_EQ(found[q], NamesFound(whole.records(), queries[q])) << q;
    }
}

// What was read of a file that another program wrote in place meanwhile may be half old and
// half new: it is dropped and the file is read again.
TEST(DataFileSearchTest, ReadsAFileWrittenMeanwhileAgain) {
    TempDir dir;
    const std::string file = dir.File("data.csv");
    WriteBytes(file, test::Cp932("か,古い,,,,,\r\nか,古い二,,,,,\r\n"));
    DataFileSearch search(file, kPageKeys);
    ASSERT_TRUE(search.FoldMore(1));
    WriteBytes(file, test::Cp932("か,新しい,,,,,\r\nか,新しい二,,,,,\r\nか,新しい三,,,,,\r\n"));
    EXPECT_FALSE(search.FoldMore(DataFileSearch::kAllLines));
    EXPECT_EQ(search.records().size(), 0u);
    EXPECT_FALSE(search.Folded());
    ASSERT_TRUE(search.FoldMore(DataFileSearch::kAllLines));
    EXPECT_TRUE(search.Folded());
    EXPECT_EQ(NamesFound(search.records(), u"新しい"),
              (std::vector<std::string>{test::Cp932("新しい"), test::Cp932("新しい二"),
                                        test::Cp932("新しい三")}));
    EXPECT_TRUE(NamesFound(search.records(), u"古い").empty());
}

TEST(DataFileSearchTest, FailsAsALoadDoesForAMissingFile) {
    TempDir dir;
    EXPECT_THROW(DataFileSearch(dir.File("missing.csv"), kPageKeys), EInOutError);
}

}  // namespace
}  // namespace kanadex
