/*
 * Paints one row of an item view in two inverted colour pairs and fixes the row height. The
 * background goes down first, then the bold caption, and the focus frame last, so that it lies on
 * top of both.
 */
#include "main_window/name_list_delegate.h"

#include "ui/window_look.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

namespace kanadex {

namespace {

constexpr int kTextIndent = 2;

}  // namespace

void NameListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    const bool selected = option.state & QStyle::State_Selected;
    const QColor background = selected ? kWhite : kNavy;
    const QColor foreground = selected ? kNavy : kWhite;

    painter->save();
    painter->fillRect(option.rect, background);
    QFont font = option.font;
    font.setBold(true);
    painter->setFont(font);
    painter->setPen(foreground);
    const QRect textRect = option.rect.adjusted(kTextIndent, 0, 0, 0);
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                      index.data(Qt::DisplayRole).toString());
    // The painter is shared with the view's other rows, so font and pen are put back before the
    // style draws.
    painter->restore();

    if (option.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        // Copies just the common part, such as rectangle, state and palette; the background colour
        // is not in it and is set separately.
        focus.QStyleOption::operator=(option);
        focus.backgroundColor = background;
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, widget);
    }
}

QSize NameListDelegate::sizeHint(const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    // The width still follows the text; the height ignores the font.
    return {QStyledItemDelegate::sizeHint(option, index).width(), kNameRowHeight};
}

}  // namespace kanadex
