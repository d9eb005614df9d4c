#include "main_window/sync_progress.h"

#include <QApplication>
#include <QProgressBar>
#include <QVBoxLayout>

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
    bar->setRange(0, 0);
    bar->setMinimumWidth(280);
    layout->addWidget(bar);
    showLater_.setSingleShot(true);
    showLater_.setInterval(kShowAfterMilliseconds);
    connect(&showLater_, &QTimer::timeout, this, [this] {
        move(parentWidget()->x() + 20, parentWidget()->y());
        show();
    });
}

void SyncProgress::Begin() {
    Stage->setText(QStringLiteral("同期を始めています"));
    showLater_.start();
}

void SyncProgress::ShowStage(const QString& stage) { Stage->setText(stage); }

}  // namespace kanadex
