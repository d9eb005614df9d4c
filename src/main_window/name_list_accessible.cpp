/*
 * Presents the name list to assistive tools as a list with one item per row. The factory at the
 * end wraps a NameList, and the list interface builds row items when child() is asked for them.
 * Items keep no name of their own: text, place and state are read from the list by row index at
 * each call, so they follow scrolling and selection. Choosing an item goes back through the list's
 * own click path.
 */
#include "main_window/name_list_accessible.h"

#include "main_window/item_accessible.h"
#include "main_window/name_list.h"

#include <QAccessibleWidget>

namespace kanadex {
namespace {

class NameAccessible : public ChoosableItemAccessible<NameList> {
public:
    using ChoosableItemAccessible::ChoosableItemAccessible;

    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Name && isValid() ? owner()->text(index()) : QString();
    }
    QRect rect() const override {
        if (!isValid()) {
            return {};
        }
        // rowRect() is in viewport coordinates, so the viewport, not the list widget, must do the
        // mapping to the screen.
        const QRect row = owner()->rowRect(index());
        return {owner()->viewport()->mapToGlobal(row.topLeft()), row.size()};
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        const bool selected = owner()->currentRow() == index();
        state.selectable = true;
        state.selected = selected;
        state.focusable = true;
        state.focused = selected && owner()->hasFocus();
        state.invisible = !owner()->isVisible();
        // A row scrolled out still has a rectangle, above or below the viewport; a row showing
        // only in part is not offscreen.
        state.offscreen = !owner()->viewport()->rect().intersects(owner()->rowRect(index()));
        return state;
    }

protected:
    // Going through chooseRow() makes chosen() fire even when the row is already selected, which
    // setCurrentRow() alone would not do.
    void choose() override { owner()->chooseRow(index()); }
};

class ListAccessible : public QAccessibleWidget {
public:
    explicit ListAccessible(NameList* list) : QAccessibleWidget(list, QAccessible::List) {}

    int childCount() const override { return list()->count(); }
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= list()->count()) {
            return nullptr;
        }
        return rows_.At(index, [&] { return new NameAccessible(list(), index); });
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        // The role and parent checks must come before the cast below, which is unchecked.
        if (child == nullptr || child->role() != QAccessible::ListItem ||
            child->parent() != static_cast<const QAccessibleInterface*>(this)) {
            return -1;
        }
        return static_cast<const NameAccessible*>(child)->index();
    }
    QAccessibleInterface* focusChild() const override {
        // With no row selected currentRow() is -1, which child() turns into null.
        return list()->hasFocus() ? child(list()->currentRow()) : nullptr;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        const QPoint pos = list()->viewport()->mapFromGlobal(QPoint(x, y));
        if (!list()->viewport()->rect().contains(pos)) {
            return nullptr;
        }
        const QRect first = list()->rowRect(0);
        // The top of row 0 goes negative as the list scrolls. With rows 12 high and 3 scrolled
        // away it is -36, so y = 30 gives 66 / 12, row 5. Below the last name the index reaches
        // count() and child() returns null.
        return child((pos.y() - first.top()) / first.height());
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Description) {
            // The base class would fall back to the tool tip when the description is empty.
            return widget()->accessibleDescription();
        }
        return QAccessibleWidget::text(t);
    }

private:
    NameList* list() const { return static_cast<NameList*>(widget()); }

    mutable ItemInterfaces rows_;
};

}  // namespace

QAccessibleInterface* NameListAccessible(const QString&, QObject* object) {
    auto* list = qobject_cast<NameList*>(object);
    return list ? new ListAccessible(list) : nullptr;
}

}  // namespace kanadex
