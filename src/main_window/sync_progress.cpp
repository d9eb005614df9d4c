/*
 * Shows the current stage of a sync in a modeless window with a busy bar. Begin sets the first
 * text and starts a single-shot timer, whose handler places and shows the window; ShowStage
 * changes the text alone and never brings the window up.
 */
#include "main_window/sync_progress.h"

#include <QApplication>
#include <QProgressBar>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace kanadex {

namespace {
constexpr int kShowAfterMilliseconds = 400;
}

SyncProgress::SyncProgress(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QApplication::applicationDisplayName() + QStringLiteral(" - 同期"));
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    Stage = new QLabel(this);
    Stage->setTextFormat(Qt::PlainText);
    layout->addWidget(Stage);
    auto* bar = new QProgressBar(this);
    // A range of 0 to 0 makes the bar a busy indicator without a percentage.
    bar->setRange(0, 0);
    bar->setMinimumWidth(280);
    layout->addWidget(bar);
    showLater_.setSingleShot(true);
    showLater_.setInterval(kShowAfterMilliseconds);
    // Below the main window, so that its tabs and names stay in sight while it browses, as far
    // as the screen lets it.
    connect(&showLater_, &QTimer::timeout, this, [this] {
        const QRect window = parentWidget()->frameGeometry();
        const int titleBar = style()->pixelMetric(QStyle::PM_TitleBarHeight);
        // With a screen bottom of 1079, a hint height of 90 and a title bar of 30, the top edge
        // goes no lower than 959.
        const int lowest =
            parentWidget()->screen()->availableGeometry().bottom() - sizeHint().height() - titleBar;
        move(window.left(), std::min(window.bottom() + 1, lowest));
        show();
    });
}

void SyncProgress::Begin() {
    Stage->setText(QStringLiteral("同期を始めています"));
    showLater_.start();
}

void SyncProgress::ShowStage(const QString& stage) { Stage->setText(stage); }

}  // namespace kanadex
