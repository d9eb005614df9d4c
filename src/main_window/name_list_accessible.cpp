#include "main_window/name_list_accessible.h"

#include "main_window/item_accessible.h"
#include "main_window/name_list.h"

#include <QAccessibleWidget>

namespace kanadex {
namespace {

class NameAccessible : public ItemAccessible<NameList>, public QAccessibleActionInterface {
public:
    using ItemAccessible::ItemAccessible;

    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Name && isValid() ? owner()->text(index()) : QString();
    }
    QRect rect() const override {
        if (!isValid()) {
            return {};
        }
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
        state.offscreen = !owner()->viewport()->rect().intersects(owner()->rowRect(index()));
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }

    // A voice or switch control picks a name as a click does; moving the focus to a name
    // (grabFocus) also picks it, as the list's focus is always on its selected row.
    QStringList actionNames() const override { return {pressAction(), setFocusAction()}; }
    void doAction(const QString& name) override {
        if (!isValid() || !owner()->isEnabled()) {
            return;
        }
        if (name == setFocusAction()) {
            owner()->setFocus(Qt::OtherFocusReason);
        } else if (name != pressAction()) {
            return;
        }
        owner()->chooseRow(index());
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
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
        if (child == nullptr || child->role() != QAccessible::ListItem ||
            child->parent() != static_cast<const QAccessibleInterface*>(this)) {
            return -1;
        }
        return static_cast<const NameAccessible*>(child)->index();
    }
    QAccessibleInterface* focusChild() const override {
        return list()->hasFocus() ? child(list()->currentRow()) : nullptr;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        const QPoint pos = list()->viewport()->mapFromGlobal(QPoint(x, y));
        if (!list()->viewport()->rect().contains(pos)) {
            return nullptr;
        }
        return child((pos.y() - list()->rowRect(0).top()) / kNameRowHeight);
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Description) {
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
