#include "options/about.h"

#include "readings/name_readings.h"

namespace kanadex {

// The values come from the build's configuration; only this file is compiled again when they
// change.
AboutTexts About() {
    const QString package = QString::fromLatin1(kNameDictionaryPackage);
    return {QStringLiteral(KANADEX_VERSION), QStringLiteral(KANADEX_BRAND),
            QStringLiteral(KANADEX_HOME_PAGE), QStringLiteral(KANADEX_MAIL),
            ProgramReadings().Guessing()
                ? QStringLiteral("読みの推測: 入 (%1)").arg(package)
                : QStringLiteral("読みの推測: 切 (%1 で入になります)").arg(package)};
}

}  // namespace kanadex
