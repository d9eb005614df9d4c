/*
 * Checks that TMailAndHP hands mail addresses and home pages to the desktop unchanged and
 * remembers whether the last one was taken. The fixture's opener starts no program: it notes the
 * target in opened and returns answer in place of the desktop. It refers to the fixture, so
 * TearDown has to take it off again.
 */
#include "options/mail_hp.h"

#include "options/outside_programs.h"
#include "support/cp932.h"
#include "ui/cp932_text.h"

#include <QUrl>
#include <gtest/gtest.h>

#include <string>

namespace kanadex {
namespace {

class MailAndHPTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetDesktopOpener([this](const QUrl& target) {
            opened << target.toString();
            return answer;
        });
    }
    void TearDown() override { SetDesktopOpener({}); }

    QStringList opened;
    bool answer = true;
};

TEST_F(MailAndHPTest, SendMailHandsOverMailtoAndTheAddressAsTheyStand) {
    const struct {
        const char* address;  // UTF-8, stored as CP932
        const char* target;
    } cases[] = {
        {"", "mailto:"},
        {"kanadex@example.org", "mailto:kanadex@example.org"},
        {"not an address", "mailto:not an address"},
        {"山田@例え.jp", "mailto:山田@例え.jp"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        opened.clear();
        TMailAndHP links;
        links.setMailAddress(test::Cp932(c.address));
        links.SendMail();
        EXPECT_EQ(opened, QStringList{QString::fromUtf8(c.target)});
    }
}

TEST_F(MailAndHPTest, HomePageIsHttpUntilSetAndOpensUnchanged) {
    TMailAndHP links;
    links.OpenHomePage();
    links.setHomePageAddress("https://kanadex.example.org/a b?q=1");
    links.OpenHomePage();
    EXPECT_EQ(opened, QStringList({"http://", "https://kanadex.example.org/a b?q=1"}));
}

TEST_F(MailAndHPTest, ExecutedRecordsWhetherTheDesktopTookTheLastRequest) {
    TMailAndHP links;
    EXPECT_FALSE(links.Executed());
    links.SendMail();
    EXPECT_TRUE(links.Executed());
    // Executed follows the latest request alone: the refused home page overwrites the true left by
    // the mail.
    answer = false;
    links.OpenHomePage();
    EXPECT_FALSE(links.Executed());
}

}  // namespace
}  // namespace kanadex
