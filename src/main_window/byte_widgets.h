#pragma once

#include "records/packed_lines.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>

#include <string>
#include <string_view>
#include <vector>

namespace kanadex {

// Controls that show CP932 text and keep the bytes they were given, so that what the window
// composes from them is the stored bytes, never text encoded again from the screen (several
// CP932 codes show as the same character, and invalid bytes show as a replacement mark).

// Plain text sized to it, as the window's labels are.
class BytesLabel : public QLabel {
public:
    explicit BytesLabel(QWidget* parent);
    void setBytes(std::string_view bytes);
};

// Read-only as the detail fields are, it still shows a caret while it has the focus, so that
// the focus can be seen on an empty field too.
class BytesLineEdit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    void setBytes(std::string bytes);
    const std::string& bytes() const { return bytes_; }

protected:
    void paintEvent(QPaintEvent* event) override;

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

protected:
    bool event(QEvent* event) override;

private:
    std::vector<std::string> lines_;
};

class NameListModel;

// The name list, one row per name, behaving as a classic single-selection list box: once a
// row is selected some row stays selected, the right button leaves the selection alone, and a
// click on the selected row counts as a click too. It keeps the names as bytes and decodes only
// the rows it shows, so a key with many thousand names lists at once.
class NameList : public QListView {
    Q_OBJECT

public:
    explicit NameList(QWidget* parent);
    void setNames(PackedLines names);
    std::string_view name(int row) const;
    QString text(int row) const;
    int count() const;
    int currentRow() const;
    void setCurrentRow(int row);

signals:
    // The user chose a row with the mouse or the keyboard, the one already selected included.
    void chosen();

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override;
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    NameListModel* names_;
};

}  // namespace kanadex
