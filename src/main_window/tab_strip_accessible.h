#pragma once

class QAccessibleInterface;
class QObject;
class QString;

namespace kanadex {

class MultiRowTabStrip;

// What a screen reader sees of the tab strip, as of a tab bar: a page tab list with one page tab
// per tab that has a caption, named by it, the selected one marked, each with a press action that
// chooses it as a click does; then the column buttons that lie on the strip's page. A tab without
// caption says nothing and is left out.
QAccessibleInterface* TabStripAccessible(const QString& className, QObject* object);

// The tab's place among the strip's accessible children; -1 for a tab without caption.
int TabChild(const MultiRowTabStrip& strip, int index);

}  // namespace kanadex
