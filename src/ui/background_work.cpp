#include "ui/background_work.h"

#include "ui/error_box.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <exception>
#include <limits>
#include <thread>

namespace kanadex {
namespace {

// Work that ends sooner shows no dialog at all: a small import would only flash one.
constexpr int kShowAfterMilliseconds = 400;
constexpr int kUpdateMilliseconds = 50;

class ProgressDialog : public QDialog {
public:
    ProgressDialog(QWidget* parent, const QString& label, WorkProgress& progress)
        : QDialog(parent), progress_(progress) {
        setWindowTitle(QApplication::applicationDisplayName());
        setWindowModality(Qt::ApplicationModal);
        auto* layout = new QVBoxLayout(this);
        label_ = new QLabel(label, this);
        layout->addWidget(label_);
        bar_ = new QProgressBar(this);
        bar_->setRange(0, 0);
        bar_->setMinimumWidth(320);
        layout->addWidget(bar_);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch();
        cancel_ = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
        buttons->addWidget(cancel_);
        layout->addLayout(buttons);
        connect(cancel_, &QPushButton::clicked, this, [this] { reject(); });
    }

    void Update() {
        constexpr std::size_t kMost = std::numeric_limits<int>::max();
        if (const std::size_t total = std::min(progress_.Total(), kMost); total > 0) {
            bar_->setRange(0, static_cast<int>(total));
            bar_->setValue(static_cast<int>(std::min(progress_.Done(), total)));
        }
        if (progress_.Committed()) {
            cancel_->setEnabled(false);
        }
    }

    // Escape, the button and the title bar's close all cancel; the dialog stays until the work
    // has stopped, which it does at its next step, or completes once it has committed.
    void reject() override {
        if (progress_.Cancel()) {
            label_->setText(QStringLiteral("キャンセルしています…"));
        }
        cancel_->setEnabled(false);
    }

protected:
    void closeEvent(QCloseEvent* event) override {
        reject();
        event->ignore();
    }

private:
    WorkProgress& progress_;
    QLabel* label_ = nullptr;
    QProgressBar* bar_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

// While the work runs, every click, key and close meant for a window other than the dialog is
// dropped: before the dialog shows, its modality does not hold them yet.
class InputHold : public QObject {
public:
    explicit InputHold(const QDialog& dialog) : dialog_(dialog) { qApp->installEventFilter(this); }
    ~InputHold() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::Wheel:
            case QEvent::KeyPress:
            case QEvent::KeyRelease:
            case QEvent::ShortcutOverride:
            case QEvent::Shortcut:
            case QEvent::ContextMenu:
            case QEvent::InputMethod:
            case QEvent::TouchBegin:
            case QEvent::Drop:
            case QEvent::Close:
                break;
            default:
                return false;
        }
        if (OfDialog(watched)) {
            return false;
        }
        event->ignore();
        return true;
    }

private:
    bool OfDialog(QObject* watched) const {
        if (watched == dialog_.windowHandle()) {
            return true;
        }
        const auto* widget = qobject_cast<const QWidget*>(watched);
        return widget != nullptr && (widget == &dialog_ || dialog_.isAncestorOf(widget));
    }

    const QDialog& dialog_;
};

}  // namespace

void RunBehindProgress(QWidget* parent, const QString& label,
                       const std::function<void(WorkProgress&)>& work) {
    WorkProgress progress;
    ProgressDialog dialog(parent, label, progress);
    const InputHold hold(dialog);
    QEventLoop loop;
    std::exception_ptr failure;
    std::thread worker([&] {
        try {
            work(progress);
        } catch (...) {
            failure = std::current_exception();
        }
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    QTimer show;
    show.setSingleShot(true);
    QObject::connect(&show, &QTimer::timeout, &dialog, [&dialog] {
        dialog.Update();
        dialog.show();
    });
    show.start(kShowAfterMilliseconds);
    QTimer update;
    QObject::connect(&update, &QTimer::timeout, &dialog, [&dialog] { dialog.Update(); });
    update.start(kUpdateMilliseconds);
    loop.exec();
    worker.join();
    // Closed as every dialog is, for whatever waits on the modal dialog in front to finish.
    dialog.done(QDialog::Accepted);
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const WorkCancelled&) {
            throw EAbort();
        }
    }
    if (progress.Cancelled()) {
        throw EAbort();
    }
}

}  // namespace kanadex
