#pragma once

#include <QObject>

namespace kanadex {

// Shows every widget's hint as plain text, whatever tags it holds, and keeps its line breaks.
// A hint that holds nothing but line ends counts as empty, so the parent's hint shows instead,
// as for an empty one.
class PlainHints : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace kanadex
