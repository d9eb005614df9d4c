#include "main_window/tab_strip_accessible.h"

#include "main_window/item_accessible.h"
#include "main_window/multi_row_tab_strip.h"

#include <QAccessibleWidget>

namespace kanadex {
namespace {

class TabAccessible : public ItemAccessible<MultiRowTabStrip>, public QAccessibleActionInterface {
public:
    using ItemAccessible::ItemAccessible;

    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Name && isValid() ? owner()->tabText(index()) : QString();
    }
    QRect rect() const override {
        if (!isValid()) {
            return {};
        }
        const QRect tab = owner()->tabRect(index());
        return {owner()->mapToGlobal(tab.topLeft()), tab.size()};
    }
    QAccessible::Role role() const override { return QAccessible::PageTab; }
    QAccessible::State state() const override {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        const bool selected = owner()->currentIndex() == index();
        state.selectable = true;
        state.selected = selected;
        state.focusable = true;
        state.focused = selected && owner()->hasFocus();
        state.invisible = !owner()->isVisible();
        state.disabled = !owner()->isEnabled();
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override {
        if (name == pressAction() && isValid() && owner()->isEnabled()) {
            owner()->chooseTab(index());
        }
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

class StripAccessible : public QAccessibleWidget {
public:
    explicit StripAccessible(MultiRowTabStrip* strip)
        : QAccessibleWidget(strip, QAccessible::PageTabList) {}

    int childCount() const override { return tabCount() + QAccessibleWidget::childCount(); }
    QAccessibleInterface* child(int index) const override {
        if (index < 0) {
            return nullptr;
        }
        return index < tabCount() ? tab(index) : QAccessibleWidget::child(index - tabCount());
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (child != nullptr && child->role() == QAccessible::PageTab &&
            child->parent() == static_cast<const QAccessibleInterface*>(this)) {
            return static_cast<const TabAccessible*>(child)->index();
        }
        const int widget = QAccessibleWidget::indexOfChild(child);
        return widget < 0 ? -1 : tabCount() + widget;
    }
    QAccessibleInterface* focusChild() const override {
        return strip()->hasFocus() ? tab(strip()->currentIndex()) : QAccessibleWidget::focusChild();
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        const QPoint pos = strip()->mapFromGlobal(QPoint(x, y));
        for (int index = 0; index < tabCount(); ++index) {
            if (strip()->tabRect(index).contains(pos)) {
                return tab(index);
            }
        }
        return QAccessibleWidget::childAt(x, y);
    }

private:
    MultiRowTabStrip* strip() const { return static_cast<MultiRowTabStrip*>(widget()); }
    int tabCount() const { return strip()->count(); }
    QAccessibleInterface* tab(int index) const {
        if (index < 0 || index >= tabCount()) {
            return nullptr;
        }
        return tabs_.At(index, [&] { return new TabAccessible(strip(), index); });
    }

    mutable ItemInterfaces tabs_;
};

}  // namespace

QAccessibleInterface* TabStripAccessible(const QString&, QObject* object) {
    auto* strip = qobject_cast<MultiRowTabStrip*>(object);
    return strip ? new StripAccessible(strip) : nullptr;
}

}  // namespace kanadex
