#pragma once

#include <QTimer>

#include <functional>
#include <utility>

namespace kanadex::test {

// Calls act at every turn of the event loop while it lives, nested loops included: work run
// behind a progress dialog must leave the loop turning.
class EveryTurn {
public:
    explicit EveryTurn(std::function<void()> act) {
        QObject::connect(&timer_, &QTimer::timeout, std::move(act));
        timer_.start(0);
    }

private:
    QTimer timer_;
};

}  // namespace kanadex::test
