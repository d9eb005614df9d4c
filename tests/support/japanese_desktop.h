#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace kanadex::test {

// The windows are tried as their users run them: under a Japanese locale, whatever the locale of
// the shell that started the tests, and offscreen unless a display is asked for. Called before
// the application is created.
inline void UseJapaneseDesktop() {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    for (const char* overriding : {"LC_ALL", "LC_MESSAGES", "LC_COLLATE", "LC_CTYPE", "LANGUAGE"}) {
        qunsetenv(overriding);
    }
    qputenv("LANG", "ja_JP.UTF-8");
}

}  // namespace kanadex::test
