#pragma once

#include "platform/work_progress.h"

#include <QString>

#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

class QWidget;

namespace kanadex {

// Runs work on a thread of its own while this thread's event loop keeps turning, so that the
// windows go on painting. A progress dialog over parent, modal to the whole program, tells how
// far the work has come and offers ｷｬﾝｾﾙ; it shows once the work has taken a moment, and until
// the work has ended no window takes a click or a key, the dialog's own aside. work touches no
// window and nothing a window holds; what it returns comes back here.
//
// A cancel that the work heeded (WorkCancelled), or one made before the work ended without its
// having committed, throws EAbort: nothing the work made is kept. What work throws is thrown here.
void RunBehindProgress(QWidget* parent, const QString& label,
                       const std::function<void(WorkProgress&)>& work);

template <class Work>
std::invoke_result_t<Work&, WorkProgress&> RunInBackground(QWidget* parent, const QString& label,
                                                           Work&& work) {
    std::optional<std::invoke_result_t<Work&, WorkProgress&>> result;
    RunBehindProgress(parent, label,
                      [&](WorkProgress& progress) { result.emplace(work(progress)); });
    return std::move(*result);
}

}  // namespace kanadex
