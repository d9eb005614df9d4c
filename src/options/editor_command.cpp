#include "options/editor_command.h"

#include "options/outside_programs.h"
#include "platform/program_path.h"
#include "settings/rw_ini.h"
#include "ui/cp932_text.h"

#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>
#include <string>

namespace kanadex {

namespace {

// Words as a shell splits a command line, without running one: blanks part them, single quotes
// keep everything between them, double quotes keep all but a backslash before $ ` " or \, and
// a backslash outside quotes keeps the next character. Nothing for a quote left open.
std::optional<QStringList> SplitLikeAShell(const QString& line) {
    QStringList words;
    QString word;
    bool inWord = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (c == u' ' || c == u'\t' || c == u'\n') {
            if (inWord) {
                words << word;
                word.clear();
                inWord = false;
            }
            continue;
        }
        inWord = true;
        if (c == u'\'') {
            const qsizetype end = line.indexOf(u'\'', i + 1);
            if (end < 0) {
                return std::nullopt;
            }
            word += line.mid(i + 1, end - i - 1);
            i = end;
        } else if (c == u'"') {
            for (++i;; ++i) {
                if (i == line.size()) {
                    return std::nullopt;
                }
                if (line[i] == u'"') {
                    break;
                }
                if (line[i] == u'\\' && i + 1 < line.size() &&
                    QStringLiteral("$`\"\\").contains(line[i + 1])) {
                    ++i;
                }
                word += line[i];
            }
        } else if (c == u'\\' && i + 1 < line.size()) {
            word += line[++i];
        } else {
            word += c;
        }
    }
    if (inWord) {
        words << word;
    }
    return words;
}

// A path chosen in the settings dialog is stored as it is, blanks and all, so a setting that
// names an existing file is that program; anything else is a command line to split, and one
// that cannot be split names a program whole.
QStringList EditorCommand(std::string_view editorPath) {
    const QString setting = QString::fromStdString(NativePath(editorPath));
    if (QFileInfo(setting).isFile()) {
        return {setting};
    }
    return SplitLikeAShell(setting).value_or(QStringList{setting});
}

}  // namespace

void StartEditor(std::string_view editorPath, std::string_view dataFile) {
    const QString file = QString::fromStdString(DataFileNativePath(dataFile));
    QStringList command = EditorCommand(editorPath);
    if (!command.isEmpty()) {
        const QString program = command.takeFirst();
        if (StartProgram(program, command << file)) {
            return;
        }
    }
    if (!OpenWithDesktop(QUrl::fromLocalFile(file))) {
        throw EEditorNotStarted(("エディタ「" + ShownText(editorPath) +
                                 "」を起動できず、デスクトップもデータファイルを開けませんでした。"
                                 "「設定」の「ｴﾃﾞｨﾀ」でエディタを選んでください")
                                    .toStdString());
    }
}

}  // namespace kanadex
