#include "options/mail_hp.h"

#include "options/outside_programs.h"
#include "ui/cp932_text.h"

#include <QUrl>

namespace kanadex {

TMailAndHP::TMailAndHP(QObject* owner) : QObject(owner) {}

void TMailAndHP::SendMail() { Open("mailto:" + FMailAddress); }

void TMailAndHP::OpenHomePage() { Open(FHomePageAddress); }

void TMailAndHP::Open(const std::string& target) {
    // Tolerant parsing hands a malformed address over as it stands instead of refusing it.
    FExecuted = OpenWithDesktop(QUrl(ShownText(target), QUrl::TolerantMode));
}

}  // namespace kanadex
