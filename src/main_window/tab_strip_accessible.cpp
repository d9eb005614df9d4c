#include "main_window/tab_strip_accessible.h"

#include "main_window/multi_row_tab_strip.h"

#include <QAccessibleWidget>
#include <QPointer>

#include <map>

namespace kanadex {
namespace {

class TabAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    TabAccessible(MultiRowTabStrip* strip, int index) : strip_(strip), index_(index) {}

    int index() const { return index_; }

    bool isValid() const override { return strip_ && index_ < strip_->count(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return parent() ? parent()->window() : nullptr; }
    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(strip_.data());
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Name && isValid() ? strip_->tabText(index_) : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!isValid()) {
            return {};
        }
        const QRect tab = strip_->tabRect(index_);
        return {strip_->mapToGlobal(tab.topLeft()), tab.size()};
    }
    QAccessible::Role role() const override { return QAccessible::PageTab; }
    QAccessible::State state() const override {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        const bool selected = strip_->currentIndex() == index_;
        state.selectable = true;
        state.selected = selected;
        state.focusable = true;
        state.focused = selected && strip_->hasFocus();
        state.invisible = !strip_->isVisible();
        state.disabled = !strip_->isEnabled();
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override {
        if (name == pressAction() && isValid() && strip_->isEnabled()) {
            strip_->chooseTab(index_);
        }
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<MultiRowTabStrip> strip_;
    const int index_;
};

class StripAccessible : public QAccessibleWidget {
public:
    explicit StripAccessible(MultiRowTabStrip* strip)
        : QAccessibleWidget(strip, QAccessible::PageTabList) {}
    ~StripAccessible() override {
        for (const auto& [index, id] : tabs_) {
            QAccessible::deleteAccessibleInterface(id);
        }
    }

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
        auto found = tabs_.find(index);
        if (found == tabs_.end()) {
            found = tabs_
                        .emplace(index, QAccessible::registerAccessibleInterface(
                                            new TabAccessible(strip(), index)))
                        .first;
        }
        return QAccessible::accessibleInterface(found->second);
    }

    mutable std::map<int, QAccessible::Id> tabs_;
};

}  // namespace

QAccessibleInterface* TabStripAccessible(const QString&, QObject* object) {
    auto* strip = qobject_cast<MultiRowTabStrip*>(object);
    return strip ? new StripAccessible(strip) : nullptr;
}

}  // namespace kanadex
