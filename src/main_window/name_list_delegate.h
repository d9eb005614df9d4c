#pragma once

#include <QStyledItemDelegate>

namespace kanadex {

inline constexpr int kNameRowHeight = 12;

// Paints the name list's rows: navy with white bold text, the selected row white with navy
// text in place of the usual highlight, and the focus rectangle; rows are 12 pixels high.
class NameListDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace kanadex
