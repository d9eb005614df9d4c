#include "editing/tform3.h"

#include "platform/code_page.h"
#include "readings/name_readings.h"
#include "records/field_rules.h"
#include "ui/cp932_text.h"
#include "ui/design_scale.h"
#include "ui/error_box.h"
#include "ui/window_look.h"

#include <QKeyEvent>
#include <QTextDocument>

#include <algorithm>
#include <limits>
#include <map>
#include <utility>

namespace kanadex {

namespace {

QLabel* MakeLabel(QWidget* parent, int left, int top) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);  // captions come from the data file
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    label->move(Scaled(QPoint(left, top)));
    return label;
}

// The field beside the label bears its text as its accessible name, for screen readers.
void SetLabelText(QLabel* label, const QString& text, QWidget* field = nullptr) {
    label->setText(text);
    label->resize(label->sizeHint().width(), Scaled(12));
    if (field != nullptr) {
        field->setAccessibleName(text);
    }
}

QLineEdit* MakeEdit(QWidget* parent, int top) {
    auto* edit = new QLineEdit(parent);
    edit->setGeometry(Scaled(QRect(72, top, 153, 20)));
    // No limit of the dialog's own: a longer stored value would be cut while it is shown.
    edit->setMaxLength(std::numeric_limits<int>::max());
    return edit;
}

QPushButton* MakeButton(QWidget* parent, const QString& caption, int left) {
    auto* button = new QPushButton(caption, parent);
    button->setGeometry(Scaled(QRect(left, 248, 65, 25)));
    // Neither is the default button: Enter in a field must not close the dialog.
    button->setAutoDefault(false);
    return button;
}

// What a person typed into a field or a memo line, in CP932, and the first rule it breaks.
struct TypedValue {
    std::string bytes;
    FieldFault fault = FieldFault::kNone;
    char32_t unmappable = 0;  // the first character CP932 cannot hold
};

TypedValue TypedValueOf(const QString& text) {
    Cp932Encoding encoded = TypedTextToCp932(
        std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), text.size()));
    TypedValue value;
    value.fault = FieldFaultOf(encoded);
    if (!encoded.unmappable.empty()) {
        value.unmappable = encoded.unmappable.front();
    }
    value.bytes = std::move(encoded.bytes);
    return value;
}

QString RefusalText(const QString& field, const TypedValue& value) {
    const QString named = u'「' + field + u'」';
    switch (value.fault) {
        case FieldFault::kComma:
            return named + QStringLiteral("に半角カンマ「,」は入力できません。");
        case FieldFault::kLineBreakOrControl:
            return named + QStringLiteral("に改行や制御文字は入力できません。");
        case FieldFault::kNotInCp932:
            return named + QStringLiteral("の「") + QString::fromUcs4(&value.unmappable, 1) +
                   QStringLiteral("」はShift-JISで保存できない文字です。");
        case FieldFault::kNone:
            break;
    }
    return {};
}

// The memo's text for its lines, so that reading it back gives the same lines: a last line that
// is empty needs a line break of its own. The memo of one empty line shows as an empty box,
// since it makes the same memo field as no lines and a box that looks empty should be empty.
QString MemoText(const std::vector<std::string>& lines) {
    if (lines.size() == 1 && lines.front().empty()) {
        return {};
    }
    QStringList shown;
    for (const std::string& line : lines) {
        shown << ShownText(line);
    }
    QString text = shown.join(u'\n');
    if (!lines.empty() && lines.back().empty()) {
        text += u'\n';
    }
    return text;
}

// The memo's lines are the pieces of its text between line breaks, without the last piece when
// it is empty.
std::vector<QString> MemoPieces(const QString& rawText) {
    std::vector<QString> pieces;
    QString piece;
    for (QChar c : rawText) {
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator) {
            pieces.push_back(std::exchange(piece, {}));
        } else {
            piece += c;
        }
    }
    if (!piece.isEmpty()) {
        pieces.push_back(std::move(piece));
    }
    return pieces;
}

}  // namespace

TForm3::TForm3(RecordDialogContent content, QWidget* parent, RecordSave save)
    : QDialog(parent), content_(std::move(content)), save_(std::move(save)) {
    BuildControls();
    FormCreate();
}

void TForm3::BuildControls() {
    setFont(WindowFont());
    setFixedSize(Scaled(QSize(231, 280)));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("編集画面"));

    LabelGuide = MakeLabel(this, 8, 8);
    Label0 = MakeLabel(this, 8, 24);
    Edit0 = MakeEdit(this, 24);
    SetLabelText(Label0, QStringLiteral("表示"), Edit0);
    // The name's reading, below the name: it files and finds a name written in kanji.
    ReadingLabel = MakeLabel(this, 8, 48);
    Reading = MakeEdit(this, 48);
    SetLabelText(ReadingLabel, QStringLiteral("読み"), Reading);
    Label1 = MakeLabel(this, 8, 72);
    Edit1 = MakeEdit(this, 72);
    Label2 = MakeLabel(this, 8, 96);
    Edit2 = MakeEdit(this, 96);
    Label3 = MakeLabel(this, 8, 120);
    Edit3 = MakeEdit(this, 120);
    Label4 = MakeLabel(this, 8, 144);
    Edit4 = MakeEdit(this, 144);
    Label5 = MakeLabel(this, 8, 168);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setGeometry(Scaled(QRect(72, 168, 153, 73)));
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setTabChangesFocus(true);

    Button1 = MakeButton(this, QStringLiteral("OK"), 64);
    Button2 = MakeButton(this, QStringLiteral("ｷｬﾝｾﾙ"), 160);
    connect(Button1, &QPushButton::clicked, this, [this] { Guarded([this] { Button1Click(); }); });
    connect(Button2, &QPushButton::clicked, this, [this] { done(mrCancel); });

    setTabOrder(Edit0, Reading);
    setTabOrder(Reading, Edit1);
    setTabOrder(Edit1, Edit2);
    setTabOrder(Edit2, Edit3);
    setTabOrder(Edit3, Edit4);
    setTabOrder(Edit4, Button1);
    setTabOrder(Button1, Button2);
    setTabOrder(Button2, Memo1);
    Edit0->setFocus();
}

void TForm3::FormCreate() {
    const std::array<QWidget*, 5> fields = {Edit1, Edit2, Edit3, Edit4, Memo1};
    for (int i = 0; i < 5; ++i) {
        SetLabelText(Labels()[i], content_.labels[i], fields[i]);
    }
    static const std::array<QString, 3> kModeWords = {QStringLiteral("での追加モード"),
                                                      QStringLiteral("での編集モード"),
                                                      QStringLiteral("での削除モード")};
    SetLabelText(LabelGuide, u'"' + content_.pageName + u'"' + kModeWords.at(content_.mode - 1));

    Edit0->setText(ShownText(content_.name));
    for (int i = 0; i < 4; ++i) {
        Edits()[i + 1]->setText(ShownText(content_.details[i]));
    }
    for (int i = 0; i < 5; ++i) {
        Edits()[i]->setCursorPosition(0);  // a long value shows from its start
        filledEdits_[i] = Edits()[i]->text();
    }
    Memo1->setPlainText(MemoText(content_.memoLines));
    filledMemo_ = Memo1->document()->toRawText();

    // A guess is only a hint: what is typed over it becomes the name's reading.
    Reading->setText(QString::fromStdString(content_.typedReading));
    ShowGuessedReading(QString::fromStdString(content_.guessedReading));
    Reading->setReadOnly(content_.mode == kDeleteMode);
    // The hint follows the name as it is typed.
    connect(Edit0, &QLineEdit::textEdited, this, [this](const QString& name) {
        const Cp932Encoding bytes = TypedTextToCp932(
            std::u16string_view(reinterpret_cast<const char16_t*>(name.utf16()), name.size()));
        ShowGuessedReading(bytes.unmappable.empty()
                               ? QString::fromStdString(
                                     ProgramReadings().Guess(bytes.bytes).value_or(""))
                               : QString());
    });
}

void TForm3::ShowGuessedReading(const QString& guess) {
    Reading->setPlaceholderText(guess);
    Reading->setToolTip(guess.isEmpty() ? QString()
                                        : QStringLiteral("推測した読み（入力すると置き換わります）"));
}

void TForm3::reject() { done(mrCancel); }

void TForm3::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Escape:
            event->accept();  // no button is the cancel button
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Enter presses the focused button and nothing else.
            if (auto* button = qobject_cast<QPushButton*>(focusWidget())) {
                button->click();
            }
            event->accept();
            return;
        default:
            QDialog::keyPressEvent(event);
    }
}

// A value refused names its field, which takes the focus; the dialog stays open with everything
// typed. Values left as they were filled keep their bytes and are not looked at: they hold
// nothing that was not in the file already.
void TForm3::Button1Click() {
    TypedRecord typed;
    typed.name = content_.name;
    typed.details = content_.details;
    const std::array<std::string*, 5> fields = {&typed.name, &typed.details[0], &typed.details[1],
                                                &typed.details[2], &typed.details[3]};
    // In delete mode only the memo goes anywhere, back to the main window.
    const bool fieldsCount = content_.mode != kDeleteMode;
    for (int i = 0; fieldsCount && i < 5; ++i) {
        const QString text = Edits()[i]->text();
        if (text == filledEdits_[i]) {
            continue;
        }
        TypedValue value = TypedValueOf(text);
        if (value.fault != FieldFault::kNone) {
            Edits()[i]->setFocus();
            ShowErrorBox(RefusalText(i == 0 ? Label0->text() : content_.labels[i - 1], value));
            return;
        }
        *fields[i] = std::move(value.bytes);
    }
    if (!TypedMemoLines(typed.memoLines) || (fieldsCount && !TypedReading(typed))) {
        return;
    }
    if (save_) {
        save_(typed);
    }
    typed_ = std::move(typed);
    done(mrOk);
}

bool TForm3::TypedMemoLines(std::vector<std::string>& lines) {
    const QString rawText = Memo1->document()->toRawText();
    if (rawText == filledMemo_) {
        lines = content_.memoLines;
        return true;
    }
    // A line that reads as one of the filled lines keeps that line's bytes, wherever it moved.
    std::multimap<QString, const std::string*> filledLines;
    for (const std::string& line : content_.memoLines) {
        filledLines.emplace(ShownText(line), &line);
    }
    for (const QString& piece : MemoPieces(rawText)) {
        if (const auto kept = filledLines.lower_bound(piece);
            kept != filledLines.end() && kept->first == piece) {
            lines.push_back(*kept->second);
            filledLines.erase(kept);
            continue;
        }
        TypedValue value = TypedValueOf(piece);
        if (value.fault != FieldFault::kNone) {
            Memo1->setFocus();
            ShowErrorBox(RefusalText(content_.labels[4], value));
            return false;
        }
        lines.push_back(std::move(value.bytes));
    }
    return true;
}

// A reading is kana, full or half width, with blanks between its parts.
bool TForm3::TypedReading(TypedRecord& typed) {
    const QString text = Reading->text().normalized(QString::NormalizationForm_KC).trimmed();
    typed.reading = text.toStdString();
    typed.readingTyped = text != QString::fromStdString(content_.typedReading) ||
                         (typed.name != content_.name && !text.isEmpty());
    if (!typed.reading.empty() && !IsReadingText(typed.reading)) {
        Reading->setFocus();
        ShowErrorBox(QStringLiteral("「読み」はかなで入力してください。"));
        return false;
    }
    return true;
}

std::array<QLabel*, 5> TForm3::Labels() const { return {Label1, Label2, Label3, Label4, Label5}; }

std::array<QLineEdit*, 5> TForm3::Edits() const { return {Edit0, Edit1, Edit2, Edit3, Edit4}; }

}  // namespace kanadex
