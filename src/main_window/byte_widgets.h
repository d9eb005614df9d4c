#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>

#include <string>
#include <vector>

namespace kanadex {

// Controls that show CP932 text and keep the bytes they were given, so that what the window
// composes from them is the stored bytes, never text encoded again from the screen (several
// CP932 codes show as the same character, and invalid bytes show as a replacement mark).

// Sized to its text, as the window's labels are.
class BytesLabel : public QLabel {
public:
    using QLabel::QLabel;
    void setBytes(std::string bytes);
    const std::string& bytes() const { return bytes_; }

private:
    std::string bytes_;
};

class BytesLineEdit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    void setBytes(std::string bytes);
    const std::string& bytes() const { return bytes_; }

private:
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

private:
    std::vector<std::string> lines_;
};

// The name list: one row per name.
class NameList : public QListWidget {
public:
    using QListWidget::QListWidget;
    void setNames(std::vector<std::string> names);
    const std::string& name(int row) const { return names_.at(row); }

private:
    std::vector<std::string> names_;
};

}  // namespace kanadex
