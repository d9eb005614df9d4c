#pragma once

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QString>

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace kanadex {

// The dialog's modal results.
constexpr int mrOk = 1;
constexpr int mrCancel = 2;

constexpr int kDeleteMode = 3;

// What the dialog opens with, read off the main window by the command that opens it. Field
// values are CP932 bytes; labels and the page name are only shown.
struct RecordDialogContent {
    int mode = 1;  // 1 add, 2 edit, 3 delete
    QString pageName;
    std::array<QString, 5> labels;  // the four detail fields, then the memo
    std::string name;
    std::array<std::string, 4> details;
    std::vector<std::string> memoLines;
    // The name's reading, UTF-8: the one a person typed, else the guess, shown greyed as a hint.
    std::string typedReading;
    std::string guessedReading;
};

// The record as the dialog holds it when OK closes it, in CP932. A field or memo line left as it
// was filled keeps the bytes it was filled with; only what a person changed is encoded.
struct TypedRecord {
    std::string name;
    std::array<std::string, 4> details;
    std::vector<std::string> memoLines;
    // The reading in the reading field, UTF-8 kana, empty for none; it is the name's reading
    // from now on when readingTyped is set: it was changed, or the name was changed under it.
    std::string reading;
    bool readingTyped = false;
};

// The command's work on OK, done while the dialog is still open: when it throws, the error is
// shown and the dialog stays open with everything typed, to try again or cancel.
using RecordSave = std::function<void(const TypedRecord& typed)>;

// The record edit dialog. It changes no data itself; the command that opened it saves on OK.
class TForm3 : public QDialog {
    Q_OBJECT

public:
    explicit TForm3(RecordDialogContent content, QWidget* parent = nullptr, RecordSave save = {});

    void FormCreate();

    // What OK accepted; empty fields until then.
    const TypedRecord& Typed() const { return typed_; }

    // The close box and every other way out but OK end the dialog as Cancel does.
    void reject() override;

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QLineEdit* Edit3 = nullptr;
    QLineEdit* Edit4 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QLabel* LabelGuide = nullptr;
    QLabel* Label0 = nullptr;
    QLineEdit* Edit0 = nullptr;
    QLabel* ReadingLabel = nullptr;
    QLineEdit* Reading = nullptr;
    QPlainTextEdit* Memo1 = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildControls();
    void Button1Click();
    std::array<QLabel*, 5> Labels() const;
    std::array<QLineEdit*, 5> Edits() const;  // Edit0 .. Edit4
    // The memo's lines as typed, or false when one is refused.
    bool TypedMemoLines(std::vector<std::string>& lines);
    // The guess shown greyed in the empty reading field.
    void ShowGuessedReading(const QString& guess);
    // The reading as typed, or false when it is refused.
    bool TypedReading(TypedRecord& typed);

    RecordDialogContent content_;
    std::array<QString, 5> filledEdits_;  // the texts as the edits hold them after filling
    QString filledMemo_;
    RecordSave save_;
    TypedRecord typed_;
};

}  // namespace kanadex
