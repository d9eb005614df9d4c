// Runs on a desktop whose only fonts draw no Japanese.
#include "app/startup.h"

#include "ui/error_box.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QStringList>

namespace kanadex {
namespace {

TEST(NoJapaneseFont, StartUpSaysOnceWhatToInstallAndGoesOn) {
    QStringList shown;
    SetErrorBoxHandler([&shown](const QString& text) { shown.append(text); });
    SetUpApplication(*qApp);
    SetErrorBoxHandler({});
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.front().contains(QStringLiteral("fonts-ipafont-gothic")));
    EXPECT_TRUE(shown.front().contains(QStringLiteral("fonts-noto-cjk")));
    // All of it is legible in a face without Japanese.
    for (const QChar c : shown.front()) {
        EXPECT_LT(c.unicode(), 0x80);
    }
}

}  // namespace
}  // namespace kanadex
