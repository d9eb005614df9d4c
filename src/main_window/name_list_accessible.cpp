#include "main_window/name_list_accessible.h"

#include "main_window/name_list.h"

#include <QAccessibleWidget>
#include <QPointer>

#include <map>

namespace kanadex {
namespace {

class NameAccessible : public QAccessibleInterface {
public:
    NameAccessible(NameList* list, int row) : list_(list), row_(row) {}

    int row() const { return row_; }

    bool isValid() const override { return list_ && row_ < list_->count(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return parent() ? parent()->window() : nullptr; }
    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(list_.data());
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Name && isValid() ? list_->text(row_) : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!isValid()) {
            return {};
        }
        const QRect row = list_->rowRect(row_);
        return {list_->viewport()->mapToGlobal(row.topLeft()), row.size()};
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        const bool selected = list_->currentRow() == row_;
        state.selectable = true;
        state.selected = selected;
        state.focusable = true;
        state.focused = selected && list_->hasFocus();
        state.invisible = !list_->isVisible();
        state.offscreen = !list_->viewport()->rect().intersects(list_->rowRect(row_));
        return state;
    }

private:
    QPointer<NameList> list_;
    const int row_;
};

class ListAccessible : public QAccessibleWidget {
public:
    explicit ListAccessible(NameList* list) : QAccessibleWidget(list, QAccessible::List) {}
    ~ListAccessible() override {
        for (const auto& [row, id] : rows_) {
            QAccessible::deleteAccessibleInterface(id);
        }
    }

    int childCount() const override { return list()->count(); }
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= list()->count()) {
            return nullptr;
        }
        auto found = rows_.find(index);
        if (found == rows_.end()) {
            found = rows_
                        .emplace(index, QAccessible::registerAccessibleInterface(
                                            new NameAccessible(list(), index)))
                        .first;
        }
        return QAccessible::accessibleInterface(found->second);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (child == nullptr || child->role() != QAccessible::ListItem ||
            child->parent() != static_cast<const QAccessibleInterface*>(this)) {
            return -1;
        }
        return static_cast<const NameAccessible*>(child)->row();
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

    mutable std::map<int, QAccessible::Id> rows_;
};

}  // namespace

QAccessibleInterface* NameListAccessible(const QString&, QObject* object) {
    auto* list = qobject_cast<NameList*>(object);
    return list ? new ListAccessible(list) : nullptr;
}

}  // namespace kanadex
