#pragma once

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleInterface>
#include <QPointer>

#include <map>

namespace kanadex {

// An item that a widget paints itself (a tab, a name row), as a screen reader sees it: it has no
// object of its own, and stands for the index-th item of its owner for as long as the owner has
// that many. What it says and where it stands come from the owner, in the subclass.
template <typename Owner>
class ItemAccessible : public QAccessibleInterface {
public:
    ItemAccessible(Owner* owner, int index) : owner_(owner), index_(index) {}

    int index() const { return index_; }

    bool isValid() const override { return owner_ && index_ < owner_->count(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return parent() ? parent()->window() : nullptr; }
    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(owner_.data());
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    void setText(QAccessible::Text, const QString&) override {}

protected:
    Owner* owner() const { return owner_.data(); }

private:
    QPointer<Owner> owner_;
    const int index_;
};

// An item that a click chooses (a tab, a name row). A voice or switch control chooses it with its
// press action; moving the focus to it (grabFocus) chooses it too, as the owner's focus is always
// on the item chosen.
template <typename Owner>
class ChoosableItemAccessible : public ItemAccessible<Owner>, public QAccessibleActionInterface {
public:
    using ItemAccessible<Owner>::ItemAccessible;

    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }
    QStringList actionNames() const override { return {pressAction(), setFocusAction()}; }
    void doAction(const QString& name) override {
        if (!this->isValid() || !this->owner()->isEnabled()) {
            return;
        }
        if (name == setFocusAction()) {
            this->owner()->setFocus(Qt::OtherFocusReason);
        } else if (name != pressAction()) {
            return;
        }
        choose();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

protected:
    // As a click on the item does.
    virtual void choose() = 0;
};

// The interfaces of a widget's items, each made the first time it is asked for and registered,
// so that a screen reader's references to it stay good; they go with the widget's interface.
class ItemInterfaces {
public:
    ItemInterfaces() = default;
    ItemInterfaces(const ItemInterfaces&) = delete;
    ItemInterfaces& operator=(const ItemInterfaces&) = delete;
    ~ItemInterfaces() {
        for (const auto& [index, id] : ids_) {
            QAccessible::deleteAccessibleInterface(id);
        }
    }

    // make() gives a new interface of the index-th item.
    template <typename Make>
    QAccessibleInterface* At(int index, Make make) {
        auto found = ids_.find(index);
        if (found == ids_.end()) {
            found = ids_.emplace(index, QAccessible::registerAccessibleInterface(make())).first;
        }
        return QAccessible::accessibleInterface(found->second);
    }

private:
    std::map<int, QAccessible::Id> ids_;
};

}  // namespace kanadex
