#include "turns.h"

#include "cards_file.h"
#include "corpus.h"
#include "ratios.h"
#include "window_fixture.h"

#include "contacts/vcard_import_dialog.h"
#include "editing/show_modal.h"
#include "editing/tform3.h"
#include "search/search_dialog.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <string>
#include <functional>
#include <memory>
#include <vector>

namespace kanadex::bench {
namespace {

// A step runs in a turn of its own and returns whether it is done; one that is not runs again
// at a later turn.
using Step = std::function<bool()>;

// Runs the steps in order, each from the event loop, and returns when the last is done.
void RunSteps(std::vector<Step> steps) {
    QEventLoop loop;
    std::size_t next = 0;
    std::function<void()> runNext = [&] {
        if (steps[next]()) {
            ++next;
        }
        if (next == steps.size()) {
            loop.quit();
        } else {
            QTimer::singleShot(0, &loop, runNext);
        }
    };
    QTimer::singleShot(0, &loop, runNext);
    loop.exec();
}

// The longest time between two turns of the event loop, nested loops included, while the steps
// run: a zero-interval timer fires at every turn that is free to run it.
double LongestTurnMs(std::vector<Step> steps) {
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    QTimer ticker;
    ticker.setInterval(0);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    clock.start();
    ticker.start();
    RunSteps(std::move(steps));
    ticker.stop();
    longest = std::max(longest, clock.nsecsElapsed() - last);
    return static_cast<double>(longest) / 1e6;
}

Step Once(std::function<void()> action) {
    return [action = std::move(action)] {
        action();
        return true;
    };
}

double TabChangeTurn(TForm1& form) {
    return LongestTurnMs({Once([&] { ChangeTab(form, kBusiestTab); }),
                          Once([&] { ChangeTab(form, kTypicalTab); })});
}

double SearchTurn(TForm1& form) {
    SetSearchAnswer([](SearchDialog& dialog) {
        // The queries of the keystroke benchmarks, typed a key at a time, while the records are
        // folded and again once all are.
        std::vector<Step> typing;
        for (const char16_t* typed : {u"か", u"かと", u"かとう", u"0", u"09", u"090"}) {
            typing.push_back(Once([&dialog, typed] {
                dialog.Query->setText(QString::fromUtf16(typed));
            }));
        }
        std::vector<Step> steps = typing;
        steps.push_back([&dialog] { return dialog.Complete(); });
        steps.insert(steps.end(), typing.begin(), typing.end());
        steps.push_back(Once([&dialog] { dialog.reject(); }));
        RunSteps(std::move(steps));
    });
    const double longest = LongestTurnMs({Once([&] { form.SearchClick(); })});
    SetSearchAnswer({});
    return longest;
}

double RecordDialogTurn(TForm1& form, void (TForm1::*command)()) {
    SetTForm3Answer([](TForm3& dialog) {
        RunSteps({Once([&dialog] { dialog.Edit1->setText(QStringLiteral("03-0000-0000")); }),
                  Once([&dialog] { dialog.reject(); })});
    });
    const double longest = LongestTurnMs({Once([&] { (form.*command)(); })});
    SetTForm3Answer({});
    return longest;
}

// A whole vCard import, the preview answered with OK at once, and taken back after, so that
// every run starts from the same file.
double ImportTurn(TForm1& form, const std::string& cards) {
    SetVCardImportAnswer([](VCardImportDialog& dialog) { dialog.accept(); });
    const double longest = LongestTurnMs({Once([&] { form.ImportVCardFiles({cards}); })});
    SetVCardImportAnswer({});
    form.mnuUndoClick();
    return longest;
}

// The longest of a few runs, as a user meets the worst of them.
double Worst(const std::function<double()>& turn) {
    double longest = 0;
    for (int run = 0; run < 3; ++run) {
        longest = std::max(longest, turn());
    }
    return longest;
}

}  // namespace

void PrintLongestTurns() {
    const auto form = OpenWindow(CorpusFile(1'000'000));
    ChangeTab(*form, kTypicalTab);
    const struct {
        const char* operation;
        std::function<double()> longest;
    } kTurns[] = {
        {"tab-change", [&] { return TabChangeTurn(*form); }},
        {"search", [&] { return SearchTurn(*form); }},
        {"add-dialog", [&] { return RecordDialogTurn(*form, &TForm1::mnuAddClick); }},
        {"edit-dialog", [&] { return RecordDialogTurn(*form, &TForm1::mnuEditClick); }},
    };
    for (const auto& turn : kTurns) {
        std::printf("TURN %s 1M %.1f %.0f\n", turn.operation, Worst(turn.longest), kLongestTurn);
    }
}

void PrintImportTurns() {
    const auto form = OpenWindow(ScratchCopy(CorpusFile(100'000), "import-turn"));
    for (const std::size_t cards : {5'000, 50'000}) {
        const std::string file = CardsFile(cards);
        std::printf("TURN import-vcard-%s 100k %.1f %.0f\n", SizeLabel(cards).c_str(),
                    Worst([&] { return ImportTurn(*form, file); }), kLongestTurn);
    }
}

}  // namespace kanadex::bench
