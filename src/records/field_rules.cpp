#include "records/field_rules.h"

namespace kanadex {

bool HoldsLineBreakOrControl(std::string_view bytes) {
    // None of these is ever the second byte of a double-byte character.
    return bytes.find_first_of(std::string_view("\r\n\x1a\0", 4)) != std::string_view::npos;
}

FieldFault FieldFaultOf(std::string_view bytes) {
    if (bytes.find(',') != std::string_view::npos) {
        return FieldFault::kComma;
    }
    if (HoldsLineBreakOrControl(bytes)) {
        return FieldFault::kLineBreakOrControl;
    }
    return FieldFault::kNone;
}

FieldFault FieldFaultOf(const Cp932Encoding& encoded) {
    return encoded.unmappable.empty() ? FieldFaultOf(encoded.bytes) : FieldFault::kNotInCp932;
}

}  // namespace kanadex
