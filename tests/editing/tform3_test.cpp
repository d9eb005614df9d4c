/*
 * Drives the record dialog TForm3 with simulated clicks, keys and input method events, and checks
 * what it shows and what OK gives back. Content builds the record to show, Open puts it on screen
 * in an active window, and PressOk returns the typed record or nothing when the dialog refused it.
 * Record fields are byte strings in the Windows Shift-JIS code page while the widgets hold
 * Unicode, so many checks concern the way between the two. The error box is replaced for the
 * length of a test, and its messages collect in errors.
 */
#include "editing/tform3.h"

#include "support/readings.h"
#include "support/temp_dir.h"
#include "ui/error_box.h"

#include <QAccessible>
#include <QApplication>
#include <QInputMethodEvent>
#include <QTest>
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kanadex {
namespace {

using Lines = std::vector<std::string>;

// Mode 1 adds, 2 edits and 3 deletes, as the guide texts below show. An added record starts empty,
// so name, details and memo are filled only for the other two.
RecordDialogContent Content(int mode) {
    RecordDialogContent content;
    content.mode = mode;
    content.pageName = QStringLiteral("き");
    // Four labels for the details, then one for the memo; the name's label is not among them. The
    // tags in the last one show whether label text passes through unaltered.
    content.labels = {QStringLiteral("Tel"), QStringLiteral("Fax"), QStringLiteral("Mail"),
                      QStringLiteral("携帯"), QStringLiteral("<b>Memo</b>")};
    if (mode != 1) {
        content.name = "\x8e\x52\x93\x63";  // 山田
        content.details = {"03-1234", "", "a@b", "090"};
        // The empty line in the middle must survive being shown and read back.
        content.memoLines = {"one", "", "three"};
    }
    return content;
}

class EditDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The handler captures this fixture, so TearDown has to replace it before the fixture is
        // destroyed.
        SetErrorBoxHandler([this](const QString& text) { errors << text; });
    }
    void TearDown() override { SetErrorBoxHandler({}); }

    // The caller owns the dialog and can still read its result and fields after OK has hidden it.
    std::unique_ptr<TForm3> Open(RecordDialogContent content) {
        auto dialog = std::make_unique<TForm3>(std::move(content));
        dialog->show();
        dialog->activateWindow();
        // Qt reports a focus widget only while one of its windows is active, so the focus checks
        // would be unreliable without this wait.
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
        return dialog;
    }

    // Presses OK; the record it accepted, or nothing when the dialog stayed open.
    static std::optional<TypedRecord> PressOk(TForm3& dialog) {
        // The click is handled before mouseClick returns, so visibility already tells whether OK
        // was accepted.
        QTest::mouseClick(dialog.Button1, Qt::LeftButton);
        if (dialog.isVisible()) {
            return std::nullopt;
        }
        EXPECT_EQ(dialog.result(), mrOk);
        return dialog.Typed();
    }

    // Messages pile up in the order shown; loops that compare the whole list clear it for each
    // case.
    QStringList errors;
};

TEST_F(EditDialogTest, LayoutStandsAtItsPixelPlaces) {
    auto dialog = Open(Content(2));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("編集画面"));
    EXPECT_EQ(dialog->size(), QSize(231, 280));
    // Equal minimum and maximum sizes mean the user cannot resize the dialog.
    EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize());
    EXPECT_TRUE(dialog->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(dialog->windowFlags() & Qt::WindowMaximizeButtonHint);
    struct Case {
        QWidget* control;
        QRect geometry;
    };
    // The fields stand 24 pixels apart, from 24 for Edit0 to 168 for the memo; the label tops
    // checked below follow the same rows.
    const Case cases[] = {
        {dialog->Edit0, {72, 24, 153, 20}},   {dialog->Reading, {72, 48, 153, 20}},
        {dialog->Edit1, {72, 72, 153, 20}},   {dialog->Edit2, {72, 96, 153, 20}},
        {dialog->Edit3, {72, 120, 153, 20}},  {dialog->Edit4, {72, 144, 153, 20}},
        {dialog->Memo1, {72, 168, 153, 73}},  {dialog->Button1, {64, 248, 65, 25}},
        {dialog->Button2, {160, 248, 65, 25}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.control->geometry(), c.geometry) << c.control->objectName().toStdString();
    }
    const QLabel* labels[] = {dialog->LabelGuide, dialog->Label0, dialog->ReadingLabel,
                              dialog->Label1,     dialog->Label2, dialog->Label3,
                              dialog->Label4,     dialog->Label5};
    // Zero marks the first label, the guide, which stands at 8 and off the grid. After it top
    // becomes 24, then 48, 72 and so on up to 168 for Label5, level with the memo.
    int top = 0;
    for (const QLabel* label : labels) {
        SCOPED_TRACE(label->text().toStdString());
        EXPECT_EQ(label->pos(), QPoint(8, top == 0 ? 8 : top));
        top = top == 0 ? 24 : top + 24;
        EXPECT_EQ(label->height(), 12);
        // A label narrower than its size hint would cut its text off.
        EXPECT_GE(label->width(), label->sizeHint().width());
        EXPECT_TRUE(label->font().bold());
    }
    EXPECT_FALSE(dialog->Edit0->font().bold());
    EXPECT_EQ(dialog->Button1->text(), QStringLiteral("OK"));
    EXPECT_EQ(dialog->Button2->text(), QStringLiteral("ｷｬﾝｾﾙ"));
    // Without wrapping, one line on screen is one memo line, however long it is.
    EXPECT_EQ(dialog->Memo1->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_EQ(dialog->Memo1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(dialog->Memo1->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
}

TEST_F(EditDialogTest, GuideNamesThePageAndModeAndFieldsStartAsTheWindowShowedThem) {
    // The guide puts the page name in quotes, and an empty name still leaves the pair of quotes.
    const struct {
        int mode;
        QString pageName;
        QString guide;
    } cases[] = {
        {1, QStringLiteral("家族"), QStringLiteral("\"家族\"での追加モード")},
        {1, QString(), QStringLiteral("\"\"での追加モード")},
        {2, QStringLiteral("き"), QStringLiteral("\"き\"での編集モード")},
        {3, QStringLiteral("上り6"), QStringLiteral("\"上り6\"での削除モード")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        RecordDialogContent content = Content(c.mode);
        content.pageName = c.pageName;
        auto dialog = Open(content);
        EXPECT_EQ(dialog->LabelGuide->text(), c.guide);
        EXPECT_EQ(dialog->Label0->text(), QStringLiteral("表示"));
        EXPECT_EQ(dialog->Label4->text(), QStringLiteral("携帯"));
        EXPECT_EQ(dialog->Label5->text(), QStringLiteral("<b>Memo</b>"));
        const QStringList fields = {dialog->Edit0->text(), dialog->Edit1->text(),
                                    dialog->Edit2->text(), dialog->Edit3->text(),
                                    dialog->Edit4->text(), dialog->Memo1->toPlainText()};
        // QStringList(6) is six empty strings, one for each field of a record being added.
        EXPECT_EQ(fields, c.mode == 1
                              ? QStringList(6)
                              : QStringList({"山田", "03-1234", "", "a@b", "090", "one\n\nthree"}));
        const auto typed = PressOk(*dialog);
        ASSERT_TRUE(typed);
        // An untouched empty memo gives no lines at all, not one empty line. OK returns the record
        // in delete mode too.
        EXPECT_EQ(typed->memoLines, c.mode == 1 ? Lines{} : Lines({"one", "", "three"}));
    }
}

TEST_F(EditDialogTest, KeyboardMovesThroughFieldsButtonsThenMemoAndOnlyButtonsClose) {
    auto dialog = Open(Content(2));
    EXPECT_EQ(QApplication::focusWidget(), dialog->Edit0);
    const QWidget* order[] = {dialog->Reading, dialog->Edit1,   dialog->Edit2,
                              dialog->Edit3,   dialog->Edit4,   dialog->Button1,
                              dialog->Button2, dialog->Memo1,   dialog->Edit0};
    // Each Tab goes to the widget that has the focus, so one wrong step fails the steps after it
    // as well. The last one is pressed in the memo and must move on to Edit0 rather than insert a
    // tab character.
    for (const QWidget* next : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), next);
    }

    // Enter in a field and Esc anywhere press nothing; Enter in the memo starts a line.
    QTest::keyClick(dialog->Edit0, Qt::Key_Return);
    QTest::keyClick(dialog->Edit3, Qt::Key_Enter);
    QTest::keyClick(dialog->Edit0, Qt::Key_Escape);
    EXPECT_TRUE(dialog->isVisible());
    dialog->Memo1->setFocus();
    // The cursor goes to the end first, so that Return and "four" add a line after "three".
    dialog->Memo1->moveCursor(QTextCursor::End);
    QTest::keyClick(dialog->Memo1, Qt::Key_Return);
    QTest::keyClicks(dialog->Memo1, "four");
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->Memo1->toPlainText(), QStringLiteral("one\n\nthree\nfour"));

    // Key_Return is the main key and Key_Enter the one on the keypad. Each press closes its
    // dialog, hence a new one for each case.
    const struct {
        Qt::Key key;
        bool ok;
    } presses[] = {{Qt::Key_Return, true},
                   {Qt::Key_Space, true},
                   {Qt::Key_Enter, false},
                   {Qt::Key_Space, false}};
    for (const auto& press : presses) {
        SCOPED_TRACE(press.key);
        auto again = Open(Content(2));
        QPushButton* button = press.ok ? again->Button1 : again->Button2;
        button->setFocus();
        QTest::keyClick(button, press.key);
        EXPECT_FALSE(again->isVisible());
        EXPECT_EQ(again->result(), press.ok ? mrOk : mrCancel);
    }
}

TEST_F(EditDialogTest, CloseBoxEndsTheDialogAsCancel) {
    auto dialog = Open(Content(2));
    dialog->Edit0->setText(QStringLiteral("changed"));
    // A changed field does not hold the close back, and the result is the same as from the cancel
    // button.
    EXPECT_TRUE(dialog->close());
    EXPECT_EQ(dialog->result(), mrCancel);
}

TEST_F(EditDialogTest, MemoLinesAreThePiecesBetweenLineBreaksWithoutAnEmptyLast) {
    // At most one empty last piece is dropped: "word\n" gives one line, but "word\n\n" gives
    // "word" and an empty line. By the same rule a lone line break is one empty line, and an empty
    // memo is none.
    const struct {
        const char* typed;
        Lines lines;
    } cases[] = {
        {"", {}},
        {"word", {"word"}},
        {"word\n", {"word"}},
        {"word\n\n", {"word", ""}},
        {"\n", {""}},
        {"\n\n", {"", ""}},
        {"a\n\nb", {"a", "", "b"}},
        {"x<br>y", {"x<br>y"}},  // the tag is typed text; it splits only when shown again
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        auto dialog = Open(Content(1));
        dialog->Memo1->setPlainText(QString::fromUtf8(c.typed));
        const auto typed = PressOk(*dialog);
        ASSERT_TRUE(typed);
        EXPECT_EQ(typed->memoLines, c.lines);
    }
    // Lines shown from the main window read back as they were, an empty last line included.
    for (const Lines& lines : {Lines{"a", ""}, Lines{""}, Lines{"", ""}, Lines{}}) {
        RecordDialogContent content = Content(2);
        content.memoLines = lines;
        auto dialog = Open(content);
        // Another field is changed so that OK takes back an edited record while the memo itself is
        // untouched. A memo of one empty line and a memo without lines must stay distinct.
        dialog->Edit1->setText(QStringLiteral("changed"));
        const auto typed = PressOk(*dialog);
        ASSERT_TRUE(typed);
        EXPECT_EQ(typed->memoLines, lines);
    }
}

TEST_F(EditDialogTest, WhatWasNotChangedKeepsItsBytes) {
    RecordDialogContent content = Content(2);
    // Invalid bytes show as a replacement mark; the NEC code of ≒ shows as the JIS one.
    content.name = "bad\x85\x40name";
    // QLineEdit holds 32767 characters unless told otherwise, so 40000 show that a long value is
    // not cut. The first detail is a code that would come back as a different one if its text were
    // encoded again.
    content.details = {"\x87\x90", "x", "y", std::string(40000, 'L')};
    // The line that gets edited stands between two that could not be rebuilt from their displayed
    // text.
    content.memoLines = {"keep\xff", "edit me", "\x87\x90"};
    auto dialog = Open(content);
    dialog->Edit2->setText(QStringLiteral("≒"));
    // Goes to the end of the second line and makes "edit me" into "edit meed", then adds a fourth
    // line at the end. Inserting through a cursor changes only these places, as typing would;
    // setPlainText would replace the whole memo.
    QTextCursor cursor = dialog->Memo1->textCursor();
    cursor.movePosition(QTextCursor::Start);
    cursor.movePosition(QTextCursor::Down);
    cursor.movePosition(QTextCursor::EndOfBlock);
    cursor.insertText(QStringLiteral("ed"));
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QStringLiteral("\nnew 〜 line ") + QString(5000, u'長'));
    const auto typed = PressOk(*dialog);
    ASSERT_TRUE(typed);
    EXPECT_EQ(typed->name, content.name);
    // The same character is in the next detail, but typed there, so the two fields hold different
    // bytes for it.
    EXPECT_EQ(typed->details[0], "\x87\x90");
    EXPECT_EQ(typed->details[1], "\x81\xe0");  // typed, it takes the code page's first code
    EXPECT_EQ(typed->details[2], "y");
    EXPECT_EQ(typed->details[3], content.details[3]);
    // The expected bytes of the added line: each 長 takes two, so the run of 5000 alone is 10000
    // bytes long.
    std::string longLine = "new \x81\x60 line ";
    for (int i = 0; i < 5000; ++i) {
        longLine += "\x92\xb7";
    }
    // Bytes are kept line by line: the first and third lines come back exactly although the second
    // was changed and a fourth added.
    EXPECT_EQ(typed->memoLines, Lines({"keep\xff", "edit meed", "\x87\x90", longLine}));
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(EditDialogTest, OkRefusesWhatNoLineCanHoldNamingTheFieldAndStaysOpen) {
    // Field numbers follow the names of the edits, so 3 is Edit3, labelled Mail. The message names
    // the field by its label, and for a character that cannot be stored also that character. 😀 and
    // 𠮷 each take two UTF-16 units in a QString, and must be named as a whole and not by half a
    // pair.
    const struct {
        const char* what;
        int field;  // 0 .. 4 the edits, 5 the memo
        QString typed;
        QString error;
    } cases[] = {
        {"comma in the name", 0, QStringLiteral("山田,太郎"),
         QStringLiteral("「表示」に半角カンマ「,」は入力できません。")},
        {"comma in a detail", 3, QStringLiteral("a,b"),
         QStringLiteral("「Mail」に半角カンマ「,」は入力できません。")},
        {"comma in the memo", 5, QStringLiteral("line\nx,y"),
         QStringLiteral("「<b>Memo</b>」に半角カンマ「,」は入力できません。")},
        {"line break in a detail", 1, QStringLiteral("03\n"),
         QStringLiteral("「Tel」に改行や制御文字は入力できません。")},
        {"Ctrl-Z in the memo", 5, QStringLiteral("\x1a"),
         QStringLiteral("「<b>Memo</b>」に改行や制御文字は入力できません。")},
        {"emoji", 2, QStringLiteral("tel 😀 ☎"),
         QStringLiteral("「Fax」の「😀」はShift-JISで保存できない文字です。")},
        {"rare kanji in the memo", 5, QStringLiteral("𠮷野家"),
         QStringLiteral("「<b>Memo</b>」の「𠮷」はShift-JISで保存できない文字です。")},
        {"Korean", 4, QStringLiteral("한"),
         QStringLiteral("「携帯」の「한」はShift-JISで保存できない文字です。")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        errors.clear();
        auto dialog = Open(Content(2));
        if (c.field == 5) {
            dialog->Memo1->setPlainText(c.typed);
        } else {
            QLineEdit* edits[] = {dialog->Edit0, dialog->Edit1, dialog->Edit2, dialog->Edit3,
                                  dialog->Edit4};
            edits[c.field]->setText(c.typed);
        }
        EXPECT_FALSE(PressOk(*dialog));
        // Exactly one message is shown for each refused OK.
        EXPECT_EQ(errors, QStringList{c.error});
        EXPECT_TRUE(dialog->isVisible());
        // A refusal changes nothing: the rejected text stays for the user to correct, and the
        // other fields keep theirs.
        EXPECT_EQ(dialog->Memo1->toPlainText(),
                  c.field == 5 ? c.typed : QStringLiteral("one\n\nthree"));
        EXPECT_EQ(dialog->Edit0->text(), c.field == 0 ? c.typed : QStringLiteral("山田"));
    }
}

TEST_F(EditDialogTest, JisFormsThatInputMethodsTypeAreStoredAsTheirWindowsCodes) {
    auto dialog = Open(Content(1));
    // Windows maps these seven codes to other Unicode characters, such as the full-width tilde for
    // 81 60. A plain reverse lookup would therefore refuse the forms typed here; each must be
    // stored as its two-byte code.
    dialog->Edit0->setText(QStringLiteral("〜‖−¢£¬—"));
    const auto typed = PressOk(*dialog);
    ASSERT_TRUE(typed);
    EXPECT_EQ(typed->name, "\x81\x60\x81\x61\x81\x7c\x81\x91\x81\x92\x81\xca\x81\x5c");
}

TEST_F(EditDialogTest, FieldsAndMemoTakeTextFromTheInputMethod) {
    auto dialog = Open(Content(1));
    for (QWidget* field :
         {static_cast<QWidget*>(dialog->Edit0), static_cast<QWidget*>(dialog->Memo1)}) {
        EXPECT_TRUE(field->testAttribute(Qt::WA_InputMethodEnabled));
        field->setFocus();
        // The preedit text is still being composed and is not part of the field. The commit below
        // replaces it, so neither result may contain やまだ.
        QInputMethodEvent preedit(QStringLiteral("やまだ"), {});
        QApplication::sendEvent(field, &preedit);
        QInputMethodEvent commit;
        commit.setCommitString(QStringLiteral("山田〜"));
        QApplication::sendEvent(field, &commit);
    }
    const auto typed = PressOk(*dialog);
    ASSERT_TRUE(typed);
    EXPECT_EQ(typed->name, "\x8e\x52\x93\x63\x81\x60");
    EXPECT_EQ(typed->memoLines, Lines{"\x8e\x52\x93\x63\x81\x60"});
}

// A screen reader names the six fields by their labels, which come from the data file's header.
TEST_F(EditDialogTest, ScreenReadersNameTheFieldsByTheirLabels) {
    auto dialog = Open(Content(2));
    QStringList names;
    for (QWidget* field :
         std::initializer_list<QWidget*>{dialog->Edit0, dialog->Edit1, dialog->Edit2, dialog->Edit3,
                                         dialog->Edit4, dialog->Memo1}) {
        // The name label is fixed and the others come from the content, tags included, so the
        // memo's name is read out literally.
        names << QAccessible::queryAccessibleInterface(field)->text(QAccessible::Name);
    }
    EXPECT_EQ(names, QStringList({"表示", "Tel", "Fax", "Mail", "携帯", "<b>Memo</b>"}));
}

// The guessed reading follows the name as it is typed.
TEST_F(EditDialogTest, TheGuessFollowsTheNameAsItIsTyped) {
    test::TempDir state;
    // The readings are set for the whole program and outlive the dialog; they are taken away again
    // at the end so that later tests start without them. The temporary directory holding them is
    // declared first and so goes last.
    SetProgramReadings(test::Readings(state.File("readings")));
    auto dialog = Open(Content(1));
    EXPECT_TRUE(dialog->Reading->placeholderText().isEmpty());
    // As the input method commits it.
    QInputMethodEvent committed;
    committed.setCommitString(QStringLiteral("髙橋 一郎"));
    QApplication::sendEvent(dialog->Edit0, &committed);
    EXPECT_EQ(dialog->Reading->placeholderText(), QStringLiteral("たかはし いちろう"));
    EXPECT_FALSE(dialog->Reading->toolTip().isEmpty());
    // No guess is offered for the name with Latin letters added. The old hint and its tool tip
    // must go, or they would describe a name that is no longer there.
    QTest::keyClicks(dialog->Edit0, QStringLiteral(" Jr"));
    EXPECT_TRUE(dialog->Reading->placeholderText().isEmpty());
    EXPECT_TRUE(dialog->Reading->toolTip().isEmpty());
    SetProgramReadings(nullptr);
}

// The reading shows what was typed for the name, else the guess as a hint; what OK gives back
// becomes the name's reading when it was changed, or kept under a name that was changed.
TEST_F(EditDialogTest, TheReadingIsTypedInKanaOverTheGuess) {
    // ok tells whether OK accepts the input, typed is the expected readingTyped, and kept the
    // reading given back.
    struct Case {
        const char* what;
        int mode;
        std::string typedBefore;
        QString name;     // typed over the name; empty leaves it
        QString reading;  // typed over the reading; "-" leaves it
        bool ok;
        bool typed;
        std::string kept;
    };
    // A guess left alone is not returned as a reading. A cleared reading and an untouched empty
    // one both return empty text, and only the typed flag tells them apart. The half-width ﾔﾏﾀﾞ is
    // four characters and becomes three, as the voicing mark joins the kana before it.
    const Case cases[] = {
        {"guess left as it is", 2, "", "", "-", true, false, ""},
        {"half-width kana typed", 2, "", "", "ﾔﾏﾀﾞ", true, true, "ヤマダ"},
        {"blanks around dropped, between made half-width", 1, "", "山田 一郎",
         " やまだ　いちろう ", true, true, "やまだ いちろう"},
        {"not kana", 2, "", "", "yamada", false, false, ""},
        {"typed reading cleared", 2, "やまだ", "", "", true, true, ""},
        {"typed reading unchanged", 2, "やまだ", "", "-", true, false, "やまだ"},
        {"name changed under it", 2, "やまだ", "山田 次郎", "-", true, true, "やまだ"},
        {"delete mode", 3, "やまだ", "", "-", true, false, "やまだ"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        errors.clear();
        RecordDialogContent content = Content(c.mode);
        content.typedReading = c.typedBefore;
        content.guessedReading = "やまだ";
        auto dialog = Open(std::move(content));
        EXPECT_EQ(dialog->Reading->text(), QString::fromStdString(c.typedBefore));
        // Compared before the name is changed, since typing a name renews the guess. The hint is
        // set even when a typed reading covers it.
        EXPECT_EQ(dialog->Reading->placeholderText(), QStringLiteral("やまだ"));
        EXPECT_EQ(dialog->Reading->isReadOnly(), c.mode == kDeleteMode);
        if (!c.name.isEmpty()) {
            dialog->Edit0->setText(c.name);
        }
        if (c.reading != QStringLiteral("-")) {
            dialog->Reading->setText(c.reading);
        }
        const std::optional<TypedRecord> typed = PressOk(*dialog);
        ASSERT_EQ(typed.has_value(), c.ok);
        if (!c.ok) {
            EXPECT_EQ(errors, QStringList{QStringLiteral("「読み」はかなで入力してください。")});
            // The focus moves to the refused field, so the user can correct it at once.
            EXPECT_EQ(QApplication::focusWidget(), dialog->Reading);
            continue;
        }
        EXPECT_EQ(typed->readingTyped, c.typed);
        // In delete mode only the flag is compared; the reading text that comes back is left open.
        if (c.mode != kDeleteMode) {
            EXPECT_EQ(typed->reading, c.kept);
        }
    }
}

}  // namespace
}  // namespace kanadex
