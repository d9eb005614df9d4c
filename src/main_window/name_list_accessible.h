#pragma once

class QAccessibleInterface;
class QObject;
class QString;

namespace kanadex {

// What a screen reader sees of the name list, as of a list box: a list with one item per name,
// the selected one marked. Its description is its own, never the hint that follows the name
// last clicked.
QAccessibleInterface* NameListAccessible(const QString& className, QObject* object);

}  // namespace kanadex
