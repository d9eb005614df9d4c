#include "main_window/tform1.h"

#include "data_window.h"
#include "main_window/page_state.h"
#include "readings/name_readings.h"
#include "support/readings.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>

#include <memory>

namespace kanadex {
namespace {

// The window with the dictionary and without it: without, names have no readings and all else
// is as before; old and common kanji forms find each other either way, and typed readings hold.
class Readings : public test::DataWindowTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        DataWindowTest::SetUp();
        SetProgramReadings(test::Readings(dir.File("state/readings"), GetParam()));
        ASSERT_EQ(ProgramReadings().Guessing(), GetParam());
    }
    void TearDown() override {
        SetProgramReadings(nullptr);
        DataWindowTest::TearDown();
    }

    const std::string kFile = test::FileOf({
        "0,x,Tel,Fax,Mail,携帯,Memo",
        "1,Abe,1",
        "1,髙橋 一郎,2",
        "1,山田 太郎,3",
        "1,鬼頭 健,4",
    });
};

// The person types query in the search dialog and presses Enter.
void Search(TForm1& form, const QString& query) {
    SetSearchAnswer([query](SearchDialog& dialog) {
        dialog.Query->insert(query);
        QTest::keyClick(dialog.Query, Qt::Key_Return);
    });
    form.mnuSearch->trigger();
    SetSearchAnswer({});
}

void TypeInList(TForm1& form, const QString& text) {
    QApplication::setKeyboardInputInterval(0);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
    QApplication::sendEvent(form.ListBox1, &press);
}

TEST_P(Readings, SearchAndTypeAheadFindNamesBySound) {
    const bool guessing = GetParam();
    const struct {
        const char* query;
        bool searched;  // in the search dialog, else typed in the name list
        const char* found;  // the name selected, from the first row
    } cases[] = {
        {"やまだ", true, guessing ? "3" : "1"},
        {"ﾔﾏﾀﾞ", true, guessing ? "3" : "1"},
        {"高橋", true, "2"},
        {"や", false, guessing ? "3" : "1"},
        {"た", false, guessing ? "2" : "1"},
        {"a", false, "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        auto form = Open(kFile);
        ClickTab(*form, 10);
        if (c.searched) {
            Search(*form, QString::fromUtf8(c.query));
        } else {
            TypeInList(*form, QString::fromUtf8(c.query));
        }
        EXPECT_EQ(form->Edit1->text(), QString::fromUtf8(c.found));
    }
    EXPECT_TRUE(errors.isEmpty());
}

// A reading typed in the edit dialog is the name's from then on: the dialog shows it again, and
// the search and the list find the name by it, with the dictionary or without.
TEST_P(Readings, AReadingTypedInTheEditDialogIsKept) {
    auto form = Open(kFile);
    ClickTab(*form, 10);
    form->ListBox1->setCurrentRow(3);
    form->ListBox1Click();
    QString placeholder;
    SetTForm3Answer([&placeholder](TForm3& dialog) {
        placeholder = dialog.Reading->placeholderText();
        dialog.Reading->setText(QStringLiteral("きとう けん"));
        QTest::mouseClick(dialog.Button1, Qt::LeftButton);
    });
    form->mnuEditClick();
    EXPECT_EQ(placeholder, GetParam() ? QStringLiteral("おにがしら けん") : QString());

    QString shown;
    SetTForm3Answer([&shown](TForm3& dialog) {
        shown = dialog.Reading->text();
        dialog.reject();
    });
    form->ListBox1->setCurrentRow(3);
    form->mnuEditClick();
    EXPECT_EQ(shown, QStringLiteral("きとう けん"));

    form->ListBox1->setCurrentRow(0);
    Search(*form, QStringLiteral("キトウ"));
    EXPECT_EQ(form->Edit1->text(), QStringLiteral("4"));
    form->ListBox1->setCurrentRow(0);
    TypeInList(*form, QStringLiteral("き"));
    EXPECT_EQ(form->Edit1->text(), QStringLiteral("4"));
    EXPECT_TRUE(errors.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Dictionary, Readings, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "WithDictionary" : "WithoutDictionary";
                         });

}  // namespace
}  // namespace kanadex
