#include "options/about.h"

namespace kanadex {

// The values come from the build's configuration; only this file is compiled again when they
// change.
AboutTexts About() {
    return {QStringLiteral(KANADEX_VERSION), QStringLiteral(KANADEX_BRAND),
            QStringLiteral(KANADEX_HOME_PAGE), QStringLiteral(KANADEX_MAIL)};
}

}  // namespace kanadex
