#pragma once

#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>

class QKeyEvent;
class QPainter;
class QMouseEvent;
class QPaintEvent;

namespace kanadex {

// A tab control whose fixed-size tabs wrap into as many rows as the width needs, and which is
// also the container of its page: child widgets placed below the rows lie on the page.
// The row of the selected tab always sits next to the page; choosing a tab in a back row
// rotates the rows so that it comes to the front, the others keeping their cyclic order.
class MultiRowTabStrip : public QWidget {
    Q_OBJECT

public:
    explicit MultiRowTabStrip(QWidget* parent = nullptr);

    // The first tab added becomes the selected one.
    void addTab(const QString& caption);
    int count() const;
    QString tabText(int index) const;
    // An empty caption still leaves a tab that can be selected.
    void setTabText(int index, const QString& caption);

    int currentIndex() const;
    // Selects without emitting currentChanged(); indexes out of range are ignored.
    void setCurrentIndex(int index);
    // Selects as a click on the tab does, emitting currentChanged() when the tab changes.
    void chooseTab(int index);

    // Where tab index shows now; it moves when the rows rotate.
    QRect tabRect(int index) const;
    // The area below the tab rows, inside which the page's children lie.
    QRect pageRect() const;

    // Where a tab's caption may show: the tab less a small inset on each side.
    static QRect CaptionRoom(const QRect& tab);

signals:
    // Only for a choice by the user, with the mouse or the keyboard.
    void currentChanged(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void paintTab(QPainter& painter, int index) const;
    int tabsPerRow() const;
    int rowCount() const;
    int rowsHeight() const;
    int tabAt(const QPoint& pos) const;

    QStringList captions_;
    int current_ = -1;
};

}  // namespace kanadex
