#include "ui/background_work.h"

#include "support/every_turn.h"
#include "ui/error_box.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <stdexcept>
#include <thread>

namespace kanadex {
namespace {

// The progress dialog's ｷｬﾝｾﾙ, while work runs behind it.
QPushButton* CancelButton(QWidget& parent) {
    auto* dialog = parent.findChild<QDialog*>();
    return dialog != nullptr ? dialog->findChild<QPushButton*>() : nullptr;
}

TEST(BackgroundWork, GivesBackTheResultOrWhatTheWorkThrew) {
    QWidget window;
    EXPECT_EQ(RunInBackground(&window, "x", [](WorkProgress&) { return std::string("done"); }),
              "done");
    EXPECT_THROW(RunInBackground(&window, "x",
                                 [](WorkProgress&) -> int { throw std::runtime_error("bad"); }),
                 std::runtime_error);
}

// Work that runs until it is cancelled: the loop turns meanwhile, the window takes no click,
// and ｷｬﾝｾﾙ ends it with EAbort. Afterwards the window takes clicks again.
TEST(BackgroundWork, LoopTurnsAndCancelEndsWorkThatHeedsIt) {
    QWidget window;
    auto* button = new QPushButton(QStringLiteral("ボタン"), &window);
    window.show();
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&clicks] { ++clicks; });
    int turns = 0;
    const test::EveryTurn turn([&] {
        if (QPushButton* cancel = CancelButton(window); cancel != nullptr && ++turns == 3) {
            QTest::mouseClick(button, Qt::LeftButton);
            QTest::keyClick(button, Qt::Key_Space);
            cancel->click();
        }
    });
    std::atomic<bool> stopped = false;
    EXPECT_THROW(RunInBackground(&window, "x",
                                 [&stopped](WorkProgress& progress) {
                                     try {
                                         for (;;) {
                                             progress.Check();
                                             std::this_thread::yield();
                                         }
                                     } catch (const WorkCancelled&) {
                                         stopped = true;
                                         throw;
                                     }
                                     return 0;
                                 }),
                 EAbort);
    EXPECT_TRUE(stopped);
    EXPECT_GE(turns, 3);
    EXPECT_EQ(clicks, 0);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
}

// A cancel that comes after the work has committed (its file is being written) is too late:
// the work completes and its result counts. One that comes before, even if the work then ends
// without looking, drops the result.
TEST(BackgroundWork, CancelDropsTheResultUnlessTheWorkHasCommitted) {
    for (const bool commit : {true, false}) {
        SCOPED_TRACE(commit ? "committed" : "not committed");
        QWidget window;
        std::atomic<bool> ready = false;
        std::atomic<bool> clicked = false;
        const test::EveryTurn turn([&] {
            // As Escape does: the button has gone grey once the work committed.
            if (auto* dialog = window.findChild<QDialog*>(); dialog && ready && !clicked) {
                dialog->reject();
                clicked = true;
            }
        });
        const auto work = [&](WorkProgress& progress) {
            if (commit) {
                progress.Commit();
            }
            ready = true;
            while (!clicked) {
                std::this_thread::yield();
            }
            return 42;
        };
        if (commit) {
            EXPECT_EQ(RunInBackground(&window, "x", work), 42);
        } else {
            EXPECT_THROW(RunInBackground(&window, "x", work), EAbort);
        }
    }
}

}  // namespace
}  // namespace kanadex
