#pragma once

#include "records/line_list.h"

#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QRect>
#include <QString>

#include <string_view>

class QPainter;

namespace kanadex {

inline constexpr int kNameRowHeight = 12;

// The name list, one row per name, behaving as a classic single-selection list box: once a
// row is selected some row stays selected, the right button leaves the selection alone, and a
// click on the selected row counts as a click too. Rows are navy with white bold text, the
// selected one white with navy text. All rows are of one height, so nothing is laid out per
// row: a key with many thousand names lists at once, and only the rows in view are decoded.
class NameList : public QAbstractScrollArea {
    Q_OBJECT

public:
    explicit NameList(QWidget* parent);
    // Selects no row and scrolls to the top.
    void setNames(LineList names);
    // As setNames, each row showing the name field of a record line. A name is read from its
    // line when it is shown or searched: a page of many thousand lines lists without a copy of
    // every name.
    void setRecords(LineList lines);
    std::string_view name(int row) const;
    QString text(int row) const;
    int count() const;
    // -1 while no row is selected.
    int currentRow() const { return current_; }
    // Selects the row and scrolls it into view; a row out of range selects none.
    void setCurrentRow(int row);
    // Selects the row as a click on it does: a click on the row already selected counts too.
    void chooseRow(int row);
    // The row's place in the viewport, whether it is scrolled into view or not.
    QRect rowRect(int row) const;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

signals:
    // The selection moved to another row, or the user clicked the row already selected.
    void chosen();

protected:
    bool event(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    int rowAt(int y) const;
    int fullRowsInView() const;
    void updateScrollRange();
    void scrollToRow(int row);
    // Typed text, from the keys or committed by the input method, selects the next name that
    // starts with it, as the letters typed in quick succession spell it; where none does, the
    // next name whose reading starts with it.
    void searchTyped(const QString& typed);
    void paintRows(QPainter& painter) const;
    void paintComposing(QPainter& painter) const;

    void setRows(LineList rows, bool records);

    LineList rows_;
    bool rowsAreRecords_ = false;
    int current_ = -1;
    QString typed_;
    QElapsedTimer sinceTyped_;
    QString composing_;  // the input method's text not yet committed
};

}  // namespace kanadex
