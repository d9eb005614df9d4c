/*
 * Converts CP932 bytes to a QString by way of UTF-16, whose code units QChar shares.
 */
#include "ui/cp932_text.h"

#include "platform/code_page.h"

namespace kanadex {

QString ShownText(std::string_view cp932) {
    const std::u16string utf16 = Cp932ToUtf16(cp932);
    return QString(reinterpret_cast<const QChar*>(utf16.data()),
                   static_cast<qsizetype>(utf16.size()));
}

}  // namespace kanadex
