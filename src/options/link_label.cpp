/*
 * Gives LinkLabel its accessible side: the first label built registers a factory with Qt, which
 * wraps a LinkLabel in an interface with the link role. Its press action sends a left press and
 * release, so it reaches the same handlers as the mouse.
 */
#include "options/link_label.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QMouseEvent>

namespace kanadex {
namespace {

class LinkAccessible : public QAccessibleWidget {
public:
    explicit LinkAccessible(LinkLabel* label) : QAccessibleWidget(label, QAccessible::Link) {}

    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Name ? static_cast<QLabel*>(widget())->text()
                                      : QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }
    // Pressed, the link gets the click that whoever handles its clicks watches for.
    void doAction(const QString& name) override {
        if (name != pressAction()) {
            QAccessibleWidget::doAction(name);
            return;
        }
        // An event filter sees mouse events before the widget can drop them for being disabled, so
        // a disabled link must stop here.
        if (!widget()->isEnabled()) {
            return;
        }
        const QPointF centre = QRectF(widget()->rect()).center();
        const QPointF global = widget()->mapToGlobal(centre);
        QMouseEvent press(QEvent::MouseButtonPress, centre, global, Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(widget(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, centre, global, Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(widget(), &release);
    }
};

QAccessibleInterface* LinkLabelAccessible(const QString&, QObject* object) {
    // LinkLabel has no Q_OBJECT, so its meta-object is QLabel's and the C++ type must tell it
    // apart; null declines other objects.
    auto* label = dynamic_cast<LinkLabel*>(object);
    return label ? new LinkAccessible(label) : nullptr;
}

}  // namespace

LinkLabel::LinkLabel(QWidget* parent) : QLabel(parent) {
    // The static's initializer runs once, so later labels add no second factory.
    static const bool accessible = (QAccessible::installFactory(LinkLabelAccessible), true);
    (void)accessible;
}

}  // namespace kanadex
