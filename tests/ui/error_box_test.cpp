/*
 * Checks what an error box says, when it appears and which window it belongs to. The tests of
 * Guarded put a handler in place of the box and collect its texts in a local list, so they must
 * clear the handler before that list goes. The last test needs real, visible windows.
 */
#include "ui/error_box.h"

#include "records/data_file.h"

#include <QDialog>
#include <QStringList>
#include <gtest/gtest.h>

#include <stdexcept>

namespace kanadex {
namespace {

// The last character decides: ん and c sort after the period and get one, while ) and ! sort before
// it and, like a period itself or an empty text, get none.
TEST(ErrorBox, AddsAPeriodOnlyAfterACharacterThatSortsAfterIt) {
    const struct {
        const char* message;
        const char* shown;
    } cases[] = {
        {"ファイルが見つかりません", "ファイルが見つかりません."},
        {"I/O エラー (5)", "I/O エラー (5)"},
        {"Done.", "Done."},
        {"Stop!", "Stop!"},
        {"abc", "abc."},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ErrorBoxText(c.message), QString::fromUtf8(c.shown)) << c.message;
    }
}

TEST(ErrorBox, GuardShowsErrorsEndsTheHandlerAndStaysSilentOnAbort) {
    QStringList shown;
    SetErrorBoxHandler([&shown](const QString& text) { shown << text; });
    int steps = 0;

    EXPECT_TRUE(Guarded([&] { ++steps; }));
    EXPECT_FALSE(Guarded([&] {
        ++steps;
        throw std::runtime_error("ファイルが見つかりません");
        ++steps;
    }));
    EXPECT_FALSE(Guarded([] { throw EAbort(); }));
    SetErrorBoxHandler({});

    // One step from the first call and one from before the throw; a 3 would mean the second call
    // ran on.
    EXPECT_EQ(steps, 2);
    EXPECT_EQ(shown, QStringList{QStringLiteral("ファイルが見つかりません.")});
}

TEST(ErrorBox, ADataFileErrorNamesTheFileOnASecondLine) {
    QStringList shown;
    SetErrorBoxHandler([&shown](const QString& text) { shown << text; });
    Guarded([] { throw EInOutError("ファイルが見つかりません", 2, "/home/u/データ/tel.csv"); });
    Guarded([] { throw EInOutError("I/O エラー (5)", 5, "/mnt/usb/tel.csv"); });
    SetErrorBoxHandler({});
    // The period rule looks at the message alone, before the path is added.
    EXPECT_EQ(shown,
              QStringList({QStringLiteral("ファイルが見つかりません.\n/home/u/データ/tel.csv"),
                           QStringLiteral("I/O エラー (5)\n/mnt/usb/tel.csv")}));
}

// A box in the middle of the screen is far from the small window it is about.
TEST(ErrorBox, StandsOverTheOpenDialogOrElseTheMainWindow) {
    QWidget window;
    window.show();
    EXPECT_EQ(ErrorBoxOwner(), &window);
    QDialog dialog(&window);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    EXPECT_EQ(ErrorBoxOwner(), &dialog);
}

}  // namespace
}  // namespace kanadex
