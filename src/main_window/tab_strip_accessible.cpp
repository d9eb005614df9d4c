/*
 * Presents the tab strip to assistive tools as a page tab list. The children form one sequence,
 * the captioned tabs first and the strip's ordinary child widgets after them, and counting, lookup
 * by index, the reverse lookup and hit testing all keep to it. ShownTabs works out the captioned
 * tabs afresh on each query, so a changed caption shifts the child positions at once, while the
 * tab objects go by strip index.
 */
#include "main_window/tab_strip_accessible.h"

#include "main_window/item_accessible.h"
#include "main_window/multi_row_tab_strip.h"

#include <QAccessibleWidget>

#include <algorithm>
#include <vector>

namespace kanadex {
namespace {

// The tabs a reader is offered, in order: those with a caption.
std::vector<int> ShownTabs(const MultiRowTabStrip& strip) {
    std::vector<int> shown;
    for (int index = 0; index < strip.count(); ++index) {
        if (!strip.tabText(index).isEmpty()) {
            shown.push_back(index);
        }
    }
    return shown;
}

// One tab, known by its index in the strip and not by its place among the children; the two differ
// once a tab before it has no caption. The name, rectangle and state check isValid before they
// touch the owner.
class TabAccessible : public ChoosableItemAccessible<MultiRowTabStrip> {
public:
    using ChoosableItemAccessible::ChoosableItemAccessible;

    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Name && isValid() ? owner()->tabText(index()) : QString();
    }
    QRect rect() const override {
        if (!isValid()) {
            return {};
        }
        const QRect tab = owner()->tabRect(index());
        // tabRect is in the strip's coordinates, while an accessible rectangle is in screen
        // coordinates; only the corner needs mapping.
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
        // Keyboard focus belongs to the strip as a whole, so the selected tab reports it on the
        // strip's behalf.
        state.focused = selected && owner()->hasFocus();
        state.invisible = !owner()->isVisible();
        state.disabled = !owner()->isEnabled();
        return state;
    }

protected:
    void choose() override { owner()->chooseTab(index()); }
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
        const std::vector<int> shown = ShownTabs(*strip());
        // With captions on tabs 0 and 2 only, child 0 is tab 0, child 1 is tab 2 and child 2 is
        // the first child widget.
        return index < tabCount() ? tab(shown[static_cast<std::size_t>(index)])
                                  : QAccessibleWidget::child(index - tabCount());
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        // The role and parent checks come before the cast to TabAccessible, which is unchecked.
        if (child != nullptr && child->role() == QAccessible::PageTab &&
            child->parent() == static_cast<const QAccessibleInterface*>(this)) {
            return TabChild(*strip(), static_cast<const TabAccessible*>(child)->index());
        }
        const int widget = QAccessibleWidget::indexOfChild(child);
        // A miss stays -1; adding the tab count to it would give the place of the last tab.
        return widget < 0 ? -1 : tabCount() + widget;
    }
    QAccessibleInterface* focusChild() const override {
        if (!strip()->hasFocus()) {
            return QAccessibleWidget::focusChild();
        }
        const int current = strip()->currentIndex();
        // A current tab without caption is no child, so no focused child is reported for it.
        return TabChild(*strip(), current) < 0 ? nullptr : tab(current);
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        const QPoint pos = strip()->mapFromGlobal(QPoint(x, y));
        for (const int index : ShownTabs(*strip())) {
            if (strip()->tabRect(index).contains(pos)) {
                return tab(index);
            }
        }
        return QAccessibleWidget::childAt(x, y);
    }

private:
    MultiRowTabStrip* strip() const { return static_cast<MultiRowTabStrip*>(widget()); }
    int tabCount() const { return static_cast<int>(ShownTabs(*strip()).size()); }
    QAccessibleInterface* tab(int index) const {
        return tabs_.At(index, [&] { return new TabAccessible(strip(), index); });
    }

    // Mutable because the const queries create tab interfaces on demand.
    mutable ItemInterfaces tabs_;
};

}  // namespace

int TabChild(const MultiRowTabStrip& strip, int index) {
    const std::vector<int> shown = ShownTabs(strip);
    const auto found = std::find(shown.begin(), shown.end(), index);
    return found == shown.end() ? -1 : static_cast<int>(found - shown.begin());
}

// Has the form of a Qt accessibility factory: null for any other object lets Qt try its other
// factories.
QAccessibleInterface* TabStripAccessible(const QString&, QObject* object) {
    auto* strip = qobject_cast<MultiRowTabStrip*>(object);
    return strip ? new StripAccessible(strip) : nullptr;
}

}  // namespace kanadex
