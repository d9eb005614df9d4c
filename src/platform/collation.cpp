#include "platform/collation.h"

#include "platform/code_page.h"

#include <unicode/ucol.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace kanadex {
namespace {

struct CollatorCloser {
    void operator()(UCollator* collator) const { ucol_close(collator); }
};
using Collator = std::unique_ptr<UCollator, CollatorCloser>;

// Opened once, for ICU's default locale, which follows the user's locale settings. The identical
// strength makes every level count, down to the code points.
UCollator* UserCollator() {
    thread_local const Collator collator = [] {
        UErrorCode error = U_ZERO_ERROR;
        Collator opened(ucol_open(nullptr, &error));
        if (U_FAILURE(error)) {
            throw std::runtime_error(std::string("cannot open the collation: ") +
                                     u_errorName(error));
        }
        ucol_setStrength(opened.get(), UCOL_IDENTICAL);
        return opened;
    }();
    return collator.get();
}

}  // namespace

int AnsiCompareStr(std::string_view a, std::string_view b) {
    if (a == b) {
        return 0;
    }
    const std::u16string textA = Cp932ToUtf16(a);
    const std::u16string textB = Cp932ToUtf16(b);
    const UCollationResult result = ucol_strcoll(
        UserCollator(), reinterpret_cast<const UChar*>(textA.data()),
        static_cast<int32_t>(textA.size()), reinterpret_cast<const UChar*>(textB.data()),
        static_cast<int32_t>(textB.size()));
    if (result != UCOL_EQUAL) {
        return result;
    }
    // Texts the collation cannot tell apart still differ in their bytes.
    return a < b ? -1 : 1;
}

}  // namespace kanadex
