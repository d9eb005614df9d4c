#pragma once

#include <QString>

namespace kanadex {

// What the settings dialog's about area shows, as the build was configured.
struct AboutTexts {
    QString version;  // the project's version, "0.1.0"
    QString brand;
    QString homePage;
    QString mail;
    // Whether names are read, and the package that reads them.
    QString readings;
};

AboutTexts About();

}  // namespace kanadex
