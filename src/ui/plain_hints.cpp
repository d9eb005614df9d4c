#include "ui/plain_hints.h"

#include <QHelpEvent>
#include <QTextDocument>
#include <QToolTip>
#include <QWidget>

namespace kanadex {

namespace {

bool OnlyLineEnds(const QString& hint) {
    for (const QChar c : hint) {
        if (c != u'\r' && c != u'\n') {
            return false;
        }
    }
    return true;
}

// Qt takes a hint for rich text when it looks like markup; such a hint is escaped, with its
// line breaks written as breaks.
QString Shown(const QString& hint) {
    if (!Qt::mightBeRichText(hint)) {
        return hint;
    }
    QString escaped = hint.toHtmlEscaped();
    escaped.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    escaped.replace(u'\n', QStringLiteral("<br>"));
    return QStringLiteral("<p style=\"white-space:pre\">") + escaped + QStringLiteral("</p>");
}

}  // namespace

bool PlainHints::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::ToolTip || !watched->isWidgetType()) {
        return false;
    }
    auto* widget = static_cast<QWidget*>(watched);
    const QString hint = widget->toolTip();
    if (OnlyLineEnds(hint)) {
        event->ignore();  // the application passes it on to the parent
        return true;
    }
    QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), Shown(hint), widget, QRect(),
                       widget->toolTipDuration());
    return true;
}

}  // namespace kanadex
