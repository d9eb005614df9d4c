#include "platform/collation.h"

#include "platform/code_page.h"

#include <unicode/ucol.h>
#include <unicode/uiter.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

namespace kanadex {
namespace {

struct CollatorCloser {
    void operator()(UCollator* collator) const { ucol_close(collator); }
};
using Collator = std::unique_ptr<UCollator, CollatorCloser>;

// Opened once, for the locale of the user's sorting setting. ICU's default locale would follow
// the message language instead. The identical strength makes every level count, down to the
// code points.
UCollator* UserCollator() {
    thread_local const Collator collator = [] {
        const std::string locale =
            CollationLocale(std::getenv("LC_ALL"), std::getenv("LC_COLLATE"), std::getenv("LANG"));
        UErrorCode error = U_ZERO_ERROR;
        Collator opened(ucol_open(locale.c_str(), &error));
        if (U_FAILURE(error)) {
            throw std::runtime_error(std::string("cannot open the collation: ") +
                                     u_errorName(error));
        }
        ucol_setStrength(opened.get(), UCOL_IDENTICAL);
        return opened;
    }();
    return collator.get();
}

// The user's collation at its first level alone: letters, before accents, case, widths and kana
// kinds. A case level would be compared at that level too, so it is left out.
UCollator* FirstLevelCollator() {
    thread_local const Collator collator = [] {
        UErrorCode error = U_ZERO_ERROR;
        Collator cloned(ucol_clone(UserCollator(), &error));
        if (U_SUCCESS(error)) {
            ucol_setStrength(cloned.get(), UCOL_PRIMARY);
            ucol_setAttribute(cloned.get(), UCOL_CASE_LEVEL, UCOL_OFF, &error);
        }
        if (U_FAILURE(error)) {
            throw std::runtime_error(std::string("cannot open the collation: ") +
                                     u_errorName(error));
        }
        return cloned;
    }();
    return collator.get();
}

UCollationResult FirstLevelOrder(std::u16string_view a, std::u16string_view b) {
    return ucol_strcoll(FirstLevelCollator(), reinterpret_cast<const UChar*>(a.data()),
                        static_cast<int32_t>(a.size()), reinterpret_cast<const UChar*>(b.data()),
                        static_cast<int32_t>(b.size()));
}

// A CP932 text as ICU's collation reads it, decoded only as far as the comparison reads: lines
// of a file mostly differ in their first characters, so a long line is seldom decoded whole.
class LazyText {
public:
    // The buffer is reused from one comparison to the next.
    LazyText(std::string_view bytes, std::u16string& buffer) : text_(buffer) {
        Reset(bytes);
        iterator_.context = this;
        iterator_.length = -1;
        iterator_.getIndex = GetIndex;
        iterator_.move = Move;
        iterator_.hasNext = HasNext;
        iterator_.hasPrevious = HasPrevious;
        iterator_.current = Current;
        iterator_.next = Next;
        iterator_.previous = Previous;
        iterator_.getState = GetState;
        iterator_.setState = SetState;
    }
    LazyText(const LazyText&) = delete;
    LazyText& operator=(const LazyText&) = delete;

    UCharIterator* iterator() { return &iterator_; }

    // Starts reading other bytes.
    void Reset(std::string_view bytes) {
        bytes_ = bytes;
        text_.clear();
        decoded_ = 0;
        index_ = 0;
    }

private:
    static LazyText& Of(UCharIterator* iterator) {
        return *static_cast<LazyText*>(const_cast<void*>(iterator->context));
    }

    // Whether the text has at least the given number of UTF-16 units.
    bool DecodeTo(std::size_t units) {
        while (text_.size() < units && decoded_ < bytes_.size()) {
            // Most comparisons end within the first character or two, so the first part is as
            // short as a part can be; parts that then double in size keep a whole decoding linear.
            decoded_ =
                Cp932ToUtf16Part(bytes_, decoded_, std::max<std::size_t>(1, decoded_), text_);
        }
        return text_.size() >= units;
    }

    int32_t Length() {
        DecodeTo(std::numeric_limits<std::size_t>::max());
        return static_cast<int32_t>(text_.size());
    }

    static int32_t GetIndex(UCharIterator* iterator, UCharIteratorOrigin origin) {
        LazyText& text = Of(iterator);
        switch (origin) {
            case UITER_CURRENT:
                return text.index_;
            case UITER_LIMIT:
            case UITER_LENGTH:
                return text.Length();
            default:
                return 0;
        }
    }

    static int32_t Move(UCharIterator* iterator, int32_t delta, UCharIteratorOrigin origin) {
        LazyText& text = Of(iterator);
        const int32_t base = GetIndex(iterator, origin);
        const int32_t wanted = std::max(base + delta, 0);
        text.DecodeTo(static_cast<std::size_t>(wanted));
        text.index_ = std::min(wanted, static_cast<int32_t>(text.text_.size()));
        return text.index_;
    }

    static UBool HasNext(UCharIterator* iterator) {
        LazyText& text = Of(iterator);
        return text.DecodeTo(static_cast<std::size_t>(text.index_) + 1);
    }

    static UBool HasPrevious(UCharIterator* iterator) { return Of(iterator).index_ > 0; }

    static UChar32 Current(UCharIterator* iterator) {
        LazyText& text = Of(iterator);
        return HasNext(iterator) ? text.text_[static_cast<std::size_t>(text.index_)] : U_SENTINEL;
    }

    static UChar32 Next(UCharIterator* iterator) {
        const UChar32 unit = Current(iterator);
        if (unit != U_SENTINEL) {
            ++Of(iterator).index_;
        }
        return unit;
    }

    static UChar32 Previous(UCharIterator* iterator) {
        LazyText& text = Of(iterator);
        return text.index_ > 0 ? text.text_[static_cast<std::size_t>(--text.index_)] : U_SENTINEL;
    }

    static uint32_t GetState(const UCharIterator* iterator) {
        return static_cast<uint32_t>(static_cast<const LazyText*>(iterator->context)->index_);
    }

    static void SetState(UCharIterator* iterator, uint32_t state, UErrorCode* error) {
        if (U_FAILURE(*error)) {
            return;
        }
        LazyText& text = Of(iterator);
        if (!text.DecodeTo(state)) {
            *error = U_INDEX_OUTOFBOUNDS_ERROR;
            return;
        }
        text.index_ = static_cast<int32_t>(state);
    }

    std::string_view bytes_;
    std::u16string& text_;
    std::size_t decoded_ = 0;
    int32_t index_ = 0;
    UCharIterator iterator_{};
};

// The iterators read the texts of the bytes a and b.
int Compare(UCharIterator* textA, UCharIterator* textB, std::string_view a, std::string_view b) {
    UErrorCode error = U_ZERO_ERROR;
    const UCollationResult result = ucol_strcollIter(UserCollator(), textA, textB, &error);
    if (U_FAILURE(error)) {
        throw std::runtime_error(std::string("cannot compare texts: ") + u_errorName(error));
    }
    if (result != UCOL_EQUAL) {
        return result;
    }
    // Texts the collation cannot tell apart still differ in their bytes.
    return a < b ? -1 : 1;
}

}  // namespace

std::string CollationLocale(const char* lcAll, const char* lcCollate, const char* lang) {
    std::string_view name;
    for (const char* setting : {lcAll, lcCollate, lang}) {
        if (setting != nullptr && *setting != '\0') {
            name = setting;
            break;
        }
    }
    // "ja_JP.UTF-8", "ja_JP.eucJP" and "ja_JP@modifier" all sort as "ja_JP": the encoding and
    // the modifier change nothing in the order of texts decoded from CP932.
    name = name.substr(0, name.find_first_of(".@"));
    if (name == "C" || name == "POSIX") {
        return {};
    }
    return std::string(name);
}

int AnsiCompareStr(std::string_view a, std::string_view b) {
    if (a == b) {
        return 0;
    }
    thread_local std::u16string bufferA;
    thread_local std::u16string bufferB;
    LazyText textA(a, bufferA);
    LazyText textB(b, bufferB);
    return Compare(textA.iterator(), textB.iterator(), a, b);
}

std::vector<std::u16string> SortInCollationOrder(std::vector<std::string_view>& texts) {
    struct Decoded {
        std::string_view bytes;
        std::u16string text;
    };
    std::vector<Decoded> decoded;
    decoded.reserve(texts.size());
    for (const std::string_view bytes : texts) {
        decoded.push_back({bytes, Cp932ToUtf16(bytes)});
    }
    UCollator* collator = UserCollator();
    std::stable_sort(
        decoded.begin(), decoded.end(), [collator](const Decoded& a, const Decoded& b) {
            if (a.bytes == b.bytes) {
                return false;
            }
            const UCollationResult result = ucol_strcoll(
                collator, reinterpret_cast<const UChar*>(a.text.data()),
                static_cast<int32_t>(a.text.size()), reinterpret_cast<const UChar*>(b.text.data()),
                static_cast<int32_t>(b.text.size()));
            return result == UCOL_EQUAL ? a.bytes < b.bytes : result == UCOL_LESS;
        });
    std::vector<std::u16string> sortedTexts;
    sortedTexts.reserve(texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        texts[i] = decoded[i].bytes;
        sortedTexts.push_back(std::move(decoded[i].text));
    }
    return sortedTexts;
}

// The text up to and including its first comma, decoded, and U+FFFF after it; empty when the
// text has no comma. A comma byte is never the second byte of a code, so a text's head decodes
// as its own beginning.
std::u16string DecodedHeadAndMax(std::string_view bytes) {
    const std::size_t comma = bytes.find(',');
    if (comma == std::string_view::npos) {
        return {};
    }
    return Cp932ToUtf16(bytes.substr(0, comma + 1)) + u'\uFFFF';
}

// The pivot's text is read by an iterator copied afresh from one set up once.
struct CollationPivot::Texts {
    Texts(std::string_view bytes, std::u16string decoded)
        : pivotBytes(bytes),
          pivotText(std::move(decoded)),
          pivotHeadAndMax(DecodedHeadAndMax(bytes)),
          other({}, otherText) {
        uiter_setString(&pivot, reinterpret_cast<const UChar*>(pivotText.data()),
                        static_cast<int32_t>(pivotText.size()));
    }

    const std::string pivotBytes;
    const std::u16string pivotText;
    const std::u16string pivotHeadAndMax;
    UCharIterator pivot{};
    std::u16string otherText;
    LazyText other;
    std::u16string otherHead;
};

CollationPivot::CollationPivot(std::string_view text) : CollationPivot(text, Cp932ToUtf16(text)) {}

CollationPivot::CollationPivot(std::string_view text, std::u16string decoded)
    : texts_(std::make_unique<Texts>(text, std::move(decoded))) {}

CollationPivot::~CollationPivot() = default;

int CollationPivot::Compare(std::string_view other) {
    if (other == texts_->pivotBytes) {
        return 0;
    }
    texts_->other.Reset(other);
    UCharIterator pivot = texts_->pivot;
    return kanadex::Compare(texts_->other.iterator(), &pivot, other, texts_->pivotBytes);
}

// No collation ICU ships has a contraction or a context that reaches past a comma, so the
// first-level weights of a text begin with those of its head, and two texts whose heads first
// differ there, within both heads, are ordered by that difference whatever follows. Where one
// head's weights begin the other's (a comma-like letter such as ， in a key, or a comma that
// the collation does not weigh), what follows decides: U+FFFF, whose first-level weight is
// above every other character's, appended to the shorter head turns the order of the heads
// round exactly then.
int CollationPivot::CompareHead(std::string_view head) {
    const std::u16string_view pivotHeadAndMax = texts_->pivotHeadAndMax;
    if (pivotHeadAndMax.empty()) {
        return 0;
    }
    const std::u16string_view pivotHead = pivotHeadAndMax.substr(0, pivotHeadAndMax.size() - 1);
    std::u16string& otherHead = texts_->otherHead;
    otherHead.clear();
    Cp932ToUtf16Part(head, 0, head.size(), otherHead);
    const UCollationResult order = FirstLevelOrder(otherHead, pivotHead);
    if (order == UCOL_LESS) {
        otherHead.push_back(u'\uFFFF');
        return FirstLevelOrder(otherHead, pivotHead) == UCOL_LESS ? -1 : 0;
    }
    if (order == UCOL_GREATER) {
        return FirstLevelOrder(otherHead, pivotHeadAndMax) == UCOL_GREATER ? 1 : 0;
    }
    return 0;
}

}  // namespace kanadex
