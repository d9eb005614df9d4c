#pragma once

#include "carddav/carddav_client.h"
#include "support/test_servers.h"
#include "contacts_core/sync_state.h"
#include "platform/code_page.h"
#include "support/cp932.h"
#include "support/temp_dir.h"
#include "sync/address_book_link.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace kanadex::test {

inline const std::string kHeader = "0,あ,電話,FAX,メール,携帯,メモ";

// A phone's card, as another CardDAV client writes it.
inline std::string PhoneCard(const std::string& uid, const std::string& family,
                             const std::string& given, const std::string& reading,
                             const std::string& cell) {
    return "BEGIN:VCARD\r\nVERSION:3.0\r\nPRODID:-//Phone//EN\r\nUID:" + uid + "\r\nFN:" + family +
           " " + given + "\r\nN:" + family + ";" + given + ";;;\r\nX-PHONETIC-LAST-NAME:" +
           reading + "\r\nTEL;TYPE=CELL:" + cell + "\r\nEND:VCARD\r\n";
}

// A Radicale with the user's book, a data file linked with it, and a second client of the book
// that stands for the phone.
class SyncFixture : public testing::Test {
protected:
    void SetUp() override {
        server_.MakeCollection("/alice/book/", true, "連絡先");
        SyncLink link;
        link.server = server_.url();
        link.user = Radicale::kUser;
        link.addressBookUrl = BookUrl();
        link.addressBookName = "連絡先";
        SaveLink(file_, link);
    }

    std::string BookUrl() const { return server_.url() + "alice/book/"; }
    // The data file's lines, the header first; CP932 in, UTF-8 given.
    void WriteFile(const std::string& utf8Lines) { WriteBytes(file_, Cp932(utf8Lines)); }
    std::string FileText() const { return Cp932ToUtf8(ReadBytes(file_)); }

    CardDavClient Phone() const {
        ServerAccess access;
        access.url = BookUrl();
        access.user = Radicale::kUser;
        access.password = Radicale::kPassword;
        return CardDavClient(access);
    }
    // Every card of the book by href.
    std::map<std::string, std::string> ServerCards() const {
        CardDavClient phone = Phone();
        std::vector<std::string> hrefs;
        for (const CardEtag& card : phone.ListCards(BookUrl(), nullptr)) {
            hrefs.push_back(card.href);
        }
        std::map<std::string, std::string> cards;
        for (const FetchedCard& card : phone.FetchCards(BookUrl(), hrefs)) {
            cards[card.href] = card.vcard;
        }
        return cards;
    }
    std::string PhoneHref(const std::string& uid) const { return "/alice/book/" + uid + ".vcf"; }

    Radicale server_;
    TempDir dir_;
    std::string file_ = dir_.File("tel.csv");
};

}  // namespace kanadex::test
