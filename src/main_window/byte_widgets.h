#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <string>
#include <string_view>
#include <vector>

namespace kanadex {

// Controls that show CP932 text and keep the bytes they were given, so that what the window
// composes from them is the stored bytes, never text encoded again from the screen (several
// CP932 codes show as the same character, and invalid bytes show as a replacement mark).

// Plain text sized to it, as the window's labels are. The field it labels bears its text as
// its accessible name, so that a screen reader names the field as the data file's header does.
class BytesLabel : public QLabel {
public:
    explicit BytesLabel(QWidget* parent);
    void setBytes(std::string_view bytes);
    void setField(QWidget* field);

private:
    QWidget* field_ = nullptr;
};

// Read-only as the detail fields are, it still shows a caret while it has the focus, so that
// the focus can be seen on an empty field too.
class BytesLineEdit : public QLineEdit {
public:
    explicit BytesLineEdit(QWidget* parent);
    void setBytes(std::string bytes);
    const std::string& bytes() const { return bytes_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Draws the text once more with the weight it has at scale 1.
    void overdrawBold(QPainter& painter) const;

    std::string bytes_;
};

// A memo whose lines stay the lines that were set, however the display wraps them.
class MemoView : public QPlainTextEdit {
public:
    using QPlainTextEdit::QPlainTextEdit;
    void setLines(std::vector<std::string> lines);
    const std::vector<std::string>& lines() const { return lines_; }
    // The whole text with every line followed by CR LF.
    QString wholeText() const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<std::string> lines_;
};

}  // namespace kanadex
