#include "ui/cp932_text.h"

#include "platform/code_page.h"

#include <stdexcept>

namespace kanadex {

QString ShownText(std::string_view cp932) {
    const std::string utf8 = Cp932ToUtf8(cp932);
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::string Cp932(std::string_view utf8) {
    Cp932Encoding encoded = Utf8ToCp932(utf8);
    if (!encoded.unmappable.empty()) {
        throw std::logic_error("not a CP932 text: " + std::string(utf8));
    }
    return std::move(encoded.bytes);
}

}  // namespace kanadex
