#pragma once

class QAccessibleInterface;
class QObject;
class QString;

namespace kanadex {

// What a screen reader sees of the tab strip, as of a tab bar: a page tab list with one page tab
// per tab, named by its caption, the selected one marked, each with a press action that chooses
// it as a click does; then the column buttons that lie on the strip's page.
QAccessibleInterface* TabStripAccessible(const QString& className, QObject* object);

}  // namespace kanadex
