/*
 * Checks that the link to a server address book and the cards of the last sync are kept in a state
 * file whose path StatePath derives from the data file's path. A SyncState is loaded for a data
 * file and changed in memory with LinkTo, Synced or Unlink; Save carries the change to disk, where
 * another Load reads it back. The data file itself has to come out unchanged.
 */
#include "contacts_core/sync_state.h"

#include "records/data_file.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

namespace kanadex {
namespace {

SyncLink SampleLink() {
    SyncLink link;
    link.server = "cloud.example.org";
    link.user = "hanako";
    link.addressBookUrl = "https://cloud.example.org/dav/hanako/contacts/";
    // The tab and the backslash would upset a state file of tab-separated lines if written as they
    // are, so the name comes back equal only when Save and Load escape and unescape alike.
    link.addressBookName = "連絡先\tの\\本";
    link.intervalMinutes = 30;
    link.acceptedCertificates = {{"cloud.example.org:443", "AB:CD:EF"}, {"10.0.0.2:8443", "01:02"}};
    link.plainHttpConfirmed = true;
    return link;
}

mode_t ModeOf(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

TEST(SyncStateTest, LinkAndLastSyncComeBackAsSavedForTheUserAlone) {
    test::TempDir dir;
    const std::string book = dir.File("book.csv");
    test::WriteBytes(book, "");
    SyncState state = SyncState::Load(book);
    EXPECT_FALSE(state.Link());
    state.LinkTo(SampleLink());
    // The token holds a line break, and the first card's line holds Shift-JIS bytes and a
    // backslash: neither may be read as the end of a line or as UTF-8 text.
    const LastSync last{"token\n1", {{"/dav/a.vcf", "\"e1\"", "uid-1", "\x82\xa0,\x88\xa2\\,,,,,"},
                                     {"/dav/b.vcf", "", "uid-2", "1,b,,,,,"}}};
    state.Synced(last);
    state.Save();

    const SyncState again = SyncState::Load(book);
    ASSERT_TRUE(again.Link());
    EXPECT_EQ(*again.Link(), SampleLink());
    EXPECT_EQ(again.Last(), last);
    EXPECT_EQ(ModeOf(SyncState::StatePath(book)), 0600u);
    EXPECT_EQ(ModeOf(std::filesystem::path(SyncState::StatePath(book)).parent_path()), 0700u);
    EXPECT_EQ(test::ReadBytes(book), "");
}

TEST(SyncStateTest, AnotherAddressBookOrAnUnlinkForgetsTheLastSync) {
    test::TempDir dir;
    const std::string book = dir.File("book.csv");
    SyncState state = SyncState::Load(book);
    state.LinkTo(SampleLink());
    state.Synced({"t", {{"/a.vcf", "e", "u", "1,a,,,,,"}}});

    SyncLink sameBook = SampleLink();
    sameBook.intervalMinutes = 5;
    sameBook.acceptedCertificates.clear();
    state.LinkTo(sameBook);
    EXPECT_EQ(state.Last().cards.size(), 1u);

    SyncLink otherBook = SampleLink();
    // A longer URL is another address book, and the old token and cards would describe the wrong
    // collection. The changed interval and certificates above keep them.
    otherBook.addressBookUrl += "other/";
    state.LinkTo(otherBook);
    EXPECT_TRUE(state.Last().cards.empty());

    state.Synced({"t", {{"/a.vcf", "e", "u", "1,a,,,,,"}}});
    state.Save();
    state.Unlink();
    EXPECT_FALSE(state.Link());
    EXPECT_TRUE(state.Last().cards.empty());
    // Saving an unlinked state removes the state file, and a Load without that file gives a state
    // with no link instead of throwing.
    state.Save();
    EXPECT_FALSE(std::filesystem::exists(SyncState::StatePath(book)));
    EXPECT_FALSE(SyncState::Load(book).Link());
}

// A damaged state would make every card look new: it is refused by name, and the data file
// is left as it is.
TEST(SyncStateTest, DamagedStateIsRefusedNamingTheFile) {
    test::TempDir dir;
    const std::string book = dir.File("book.csv");
    test::WriteBytes(book, "1,a,,,,,\r\n");
    SyncState state = SyncState::Load(book);
    state.LinkTo(SampleLink());
    state.Synced({"t", {{"/a.vcf", "e", "u", "1,a,,,,,"}}});
    state.Save();
    const std::string path = SyncState::StatePath(book);
    const std::string good = test::ReadBytes(path);

    // The last 4 bytes of good are the word end and a line break, so the first case loses the
    // closing line. The card case keeps the UID u and drops the tab and the record line after it.
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"cut short", good.substr(0, good.size() - 4)},
        {"another kind", "kanadex identities 1\n" + good.substr(good.find('\n') + 1)},
        {"unknown line", good.substr(0, good.size() - 4) + "password\tsecret\nend\n"},
        {"card without its line", good.substr(0, good.rfind("\tu\t") + 2) + "\nend\n"},
        {"interval not a number", [&] {
             std::string bytes = good;
             bytes.replace(bytes.find("interval\t30"), 11, "interval\tx");
             return bytes;
         }()},
        {"no server line", [&] {
             std::string bytes = good;
             bytes.erase(bytes.find("server\t"), bytes.find("user\t") - bytes.find("server\t"));
             return bytes;
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::WriteBytes(path, c.bytes);
        try {
            SyncState::Load(book);
            ADD_FAILURE() << "loaded";
        } catch (const EInOutError& error) {
            EXPECT_NE(std::string(error.what()).find(path), std::string::npos) << error.what();
        }
        EXPECT_EQ(test::ReadBytes(book), "1,a,,,,,\r\n");
    }
    test::WriteBytes(path, good);
    EXPECT_NO_THROW(SyncState::Load(book));
}

TEST(SyncStateTest, StateThatCannotBeReadIsReported) {
    test::TempDir dir;
    const std::string book = dir.File("book.csv");
    // A directory at the state path exists but cannot be read as a file; that must not pass for a
    // data file without a link.
    std::filesystem::create_directories(SyncState::StatePath(book));
    EXPECT_THROW(SyncState::Load(book), EInOutError);
    std::filesystem::remove(SyncState::StatePath(book));
}

}  // namespace
}  // namespace kanadex
