#pragma once

class QAccessibleInterface;
class QObject;
class QString;

namespace kanadex {

// What a screen reader sees of a detail field: text it can read, select and move through, named by
// its label, and read-only while the field is; Qt's own line edit calls every field editable.
QAccessibleInterface* DetailFieldAccessible(const QString& className, QObject* object);

}  // namespace kanadex
