/*
 * Turns a name into hiragana through a libmecab loaded at run time. Guess normalizes the name and
 * cuts it into parts, and ReadPart reads each: kana directly, the rest through a MeCab lattice,
 * where a personal name covering the whole part wins over the best path. One part without a
 * reading leaves the whole name without one. The dictionary is opened with the guesser, may be
 * closed by Rest, and is opened again by the next part that needs it.
 */
#include "readings/reading_guesser.h"

#include "readings/kana.h"
#include "readings/kanji_variants.h"

#include <dlfcn.h>
#include <mecab.h>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace kanadex {

// libmecab's functions as loaded, with the model, tagger and lattice made of the dictionary
// while it is open.
struct ReadingGuesser::MeCab {
    // Kept so that the dictionary can be opened again after Rest.
    std::string folder;
    void* library = nullptr;
    // decltype takes the signatures from mecab.h without calling the functions, so nothing has to
    // be linked.
    decltype(&mecab_model_new) modelNew = nullptr;
    decltype(&mecab_model_new_tagger) newTagger = nullptr;
    decltype(&mecab_model_new_lattice) newLattice = nullptr;
    decltype(&mecab_model_dictionary_info) dictionaryInfo = nullptr;
    decltype(&mecab_model_destroy) modelDestroy = nullptr;
    decltype(&mecab_destroy) taggerDestroy = nullptr;
    decltype(&mecab_lattice_destroy) latticeDestroy = nullptr;
    decltype(&mecab_lattice_set_sentence2) setSentence = nullptr;
    decltype(&mecab_parse_lattice) parse = nullptr;
    decltype(&mecab_lattice_get_bos_node) bosNode = nullptr;
    decltype(&mecab_lattice_get_begin_nodes) beginNodes = nullptr;
    // These three are either all set or all null between calls, which is why ReadPart tests the
    // model alone.
    mecab_model_t* model = nullptr;
    mecab_t* tagger = nullptr;
    mecab_lattice_t* lattice = nullptr;

    bool OpenDictionary();
    void CloseDictionary();

    // The objects go before the library, since the functions that destroy them live in it. When
    // Open gives up early the objects are still null, so no function pointer that was not loaded
    // is called.
    ~MeCab() {
        CloseDictionary();
        if (library != nullptr) {
            ::dlclose(library);
        }
    }
};

namespace {

template <typename Function>
bool Load(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(::dlsym(library, name));
    return function != nullptr;
}

// The fields of a dictionary entry's features: part of speech and its three refinements,
// conjugation, base form, reading, pronunciation.
std::vector<std::string_view> Fields(const char* feature) {
    // The views point into feature and last no longer than it does. A string with n commas gives n
    // + 1 fields, empty ones included.
    std::vector<std::string_view> fields;
    std::string_view rest = feature;
    for (std::size_t comma; (comma = rest.find(',')) != std::string_view::npos;) {
        fields.push_back(rest.substr(0, comma));
        rest.remove_prefix(comma + 1);
    }
    fields.push_back(rest);
    return fields;
}

// Counted from 0, with conjugation taking two fields: in 名詞,固有名詞,人名,姓,*,*,平野,ヒラノ,ヒラノ it is the
// first ヒラノ.
constexpr std::size_t kReadingField = 7;

std::u16string Utf16(std::string_view utf8) {
    const icu::UnicodeString text =
        icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
    return {text.getBuffer(), static_cast<std::size_t>(text.length())};
}

std::string Utf8(const std::u16string& text) {
    std::string utf8;
    // The false makes a read-only alias of text, which need not end in a null, so the characters
    // are not copied before the conversion.
    icu::UnicodeString(false, text.data(), static_cast<int32_t>(text.size())).toUTF8String(utf8);
    return utf8;
}

// The reading a dictionary entry gives, in hiragana; none where it gives none.
std::optional<std::u16string> EntryReading(const std::vector<std::string_view>& fields) {
    // Entries for unknown words can have fewer fields, so the count is checked before the index is
    // used; a star marks a field without a value.
    if (fields.size() <= kReadingField || fields[kReadingField].empty() ||
        fields[kReadingField] == "*") {
        return std::nullopt;
    }
    std::u16string reading = Utf16(fields[kReadingField]);
    if (!IsKana(reading)) {
        return std::nullopt;
    }
    return Hiragana(reading);
}

// The name in NFKC (half-width kana made full, full-width letters half) with its variant kanji
// in their common forms, cut at its blanks.
std::vector<std::u16string> NameParts(std::string_view name) {
    UErrorCode error = U_ZERO_ERROR;
    // ICU owns this shared instance, so it is not deleted here.
    const icu::Normalizer2* nfkc = icu::Normalizer2::getNFKCInstance(error);
    if (U_FAILURE(error)) {
        throw std::runtime_error(std::string("cannot open the normalization: ") +
                                 u_errorName(error));
    }
    const icu::UnicodeString normalized = nfkc->normalize(
        icu::UnicodeString::fromUTF8(icu::StringPiece(name.data(), static_cast<int32_t>(name.size()))),
        error);
    if (U_FAILURE(error)) {
        throw std::runtime_error(std::string("cannot normalize a name: ") + u_errorName(error));
    }
    std::u16string text(normalized.getBuffer(), static_cast<std::size_t>(normalized.length()));
    // Folding follows normalization, so the table sees the characters that NFKC leaves. NFKC has
    // also turned the full-width blank U+3000 into a plain one, so the loop below need not look
    // for it.
    FoldKanjiVariants(text);
    std::vector<std::u16string> parts;
    std::u16string part;
    for (const char16_t c : text) {
        if (c == u' ' || c == u'\t') {
            if (!part.empty()) {
                // exchange leaves part empty for the next characters, which a move alone would not
                // promise. Several blanks in a row add no empty part: 髙橋, two blanks and 一郎 give
                // 高橋 and 一郎.
                parts.push_back(std::exchange(part, {}));
            }
        } else {
            part += c;
        }
    }
    if (!part.empty()) {
        parts.push_back(std::move(part));
    }
    return parts;
}

}  // namespace

// No resource file: the system's may name another dictionary, and only this one's readings were
// measured. The readings are taken as UTF-8: a dictionary built for another code page is not used.
bool ReadingGuesser::MeCab::OpenDictionary() {
    // MeCab takes its arguments as writable char pointers, so each is a string of its own that
    // outlives the call. The closing null is not counted in the 5.
    std::string program = "kanadex", rcOption = "-r", rc = "/dev/null", dicOption = "-d",
                dictionary = folder;
    char* arguments[] = {program.data(), rcOption.data(), rc.data(), dicOption.data(),
                         dictionary.data(), nullptr};
    model = modelNew(5, arguments);
    if (model == nullptr) {
        return false;
    }
    const mecab_dictionary_info_t* info = dictionaryInfo(model);
    std::string charset = info != nullptr && info->charset != nullptr ? info->charset : "";
    // Spellings are made alike before the comparison: UTF-8 becomes utf8 and passes, EUC-JP
    // becomes eucjp and does not. A dictionary that names no charset is refused as well.
    std::erase(charset, '-');
    std::transform(charset.begin(), charset.end(), charset.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    tagger = charset == "utf8" ? newTagger(model) : nullptr;
    lattice = tagger != nullptr ? newLattice(model) : nullptr;
    // A null lattice stands for each failure above it, since a refused charset or a missing tagger
    // leaves it null too.
    if (lattice == nullptr) {
        CloseDictionary();
        return false;
    }
    return true;
}

// The lattice and tagger were made from the model, so they go before it. Each pointer is null
// afterwards, which makes a second call do nothing and tells ReadPart to open the dictionary
// again.
void ReadingGuesser::MeCab::CloseDictionary() {
    if (lattice != nullptr) {
        latticeDestroy(std::exchange(lattice, nullptr));
    }
    if (tagger != nullptr) {
        taggerDestroy(std::exchange(tagger, nullptr));
    }
    if (model != nullptr) {
        modelDestroy(std::exchange(model, nullptr));
    }
}

std::unique_ptr<ReadingGuesser> ReadingGuesser::Open(const std::string& folder) {
    auto mecab = std::make_unique<MeCab>();
    mecab->folder = folder;
    mecab->library = ::dlopen("libmecab.so.2", RTLD_NOW | RTLD_LOCAL);
    if (mecab->library == nullptr) {
        return nullptr;
    }
    void* library = mecab->library;
    // The chain stops at the first function that is missing, and the dictionary is opened last,
    // once all of them are there. Opening it here rather than at the first guess lets the caller
    // learn at once that there is none.
    if (!Load(library, "mecab_model_new", mecab->modelNew) ||
        !Load(library, "mecab_model_new_tagger", mecab->newTagger) ||
        !Load(library, "mecab_model_new_lattice", mecab->newLattice) ||
        !Load(library, "mecab_model_dictionary_info", mecab->dictionaryInfo) ||
        !Load(library, "mecab_model_destroy", mecab->modelDestroy) ||
        !Load(library, "mecab_destroy", mecab->taggerDestroy) ||
        !Load(library, "mecab_lattice_destroy", mecab->latticeDestroy) ||
        !Load(library, "mecab_lattice_set_sentence2", mecab->setSentence) ||
        !Load(library, "mecab_parse_lattice", mecab->parse) ||
        !Load(library, "mecab_lattice_get_bos_node", mecab->bosNode) ||
        !Load(library, "mecab_lattice_get_begin_nodes", mecab->beginNodes) ||
        !mecab->OpenDictionary()) {
        return nullptr;
    }
    // The constructor is private, so make_unique cannot reach it.
    return std::unique_ptr<ReadingGuesser>(new ReadingGuesser(std::move(mecab)));
}

void ReadingGuesser::Rest() { mecab_->CloseDictionary(); }

ReadingGuesser::ReadingGuesser(std::unique_ptr<MeCab> mecab) : mecab_(std::move(mecab)) {}

ReadingGuesser::~ReadingGuesser() = default;

std::optional<std::string> ReadingGuesser::Guess(std::string_view name) {
    const std::vector<std::u16string> parts = NameParts(name);
    if (parts.empty()) {
        return std::nullopt;
    }
    std::u16string reading;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        // The first part is looked up as a family name and the others as given names, so a name
        // without blanks counts as a family name.
        const std::optional<std::u16string> part = ReadPart(parts[i], i == 0);
        if (!part) {
            return std::nullopt;
        }
        if (i > 0) {
            reading += u' ';
        }
        reading += *part;
    }
    return Utf8(reading);
}

// A part read as one name where the dictionary has it as one: 平野 is the family name ひらの,
// not the plain word へいや that the best path through the sentence takes.
std::optional<std::u16string> ReadingGuesser::ReadPart(const std::u16string& part, bool family) {
    // Kana needs no dictionary, so such a part does not open one that Rest has closed.
    if (IsKana(part)) {
        return Hiragana(part);
    }
    // A failed opening leaves the model null, so the next part tries again.
    if (mecab_->model == nullptr && !mecab_->OpenDictionary()) {
        return std::nullopt;
    }
    const std::string text = Utf8(part);
    // MeCab keeps a node's length in an unsigned short, so the length of a longer part could not
    // be compared with it below.
    if (text.size() > USHRT_MAX) {
        return std::nullopt;
    }
    // The nodes' surfaces point into the sentence, so text has to live until the last node has
    // been read.
    mecab_->setSentence(mecab_->lattice, text.data(), text.size());
    if (mecab_->parse(mecab_->tagger, mecab_->lattice) == 0) {
        return std::nullopt;
    }
    const std::string_view wanted = family ? "姓" : "名";
    std::optional<std::u16string> named;
    int namedRank = INT_MAX;
    // These are all the nodes that start at byte 0, whether or not the best path takes them; parse
    // must have filled the lattice first.
    for (const mecab_node_t* node = mecab_->beginNodes(mecab_->lattice, 0); node != nullptr;
         node = node->bnext) {
        // Lengths are in UTF-8 bytes: 平野 is 6, so a node for 平 alone, with 3, is passed over.
        // Unknown words are skipped by their status.
        if (node->stat != MECAB_NOR_NODE || node->length != text.size()) {
            continue;
        }
        const std::vector<std::string_view> fields = Fields(node->feature);
        if (fields.size() <= 3 || fields[2] != "人名") {
            continue;
        }
        // The kind of name the part is first, then the more common word.
        const int rank = (fields[3] == wanted ? 0 : 1 << 20) + node->wcost;
        // A word cost fits in 16 bits, so the 1048576 added for the other kind of name outweighs
        // any difference in cost: a wanted name at 9000 beats another at 3000, which ranks
        // 1051576. The rank is taken over only with a usable reading, so an entry without one
        // cannot displace one that has it. Equal ranks keep the earlier node.
        if (rank < namedRank) {
            if (std::optional<std::u16string> reading = EntryReading(fields)) {
                named = std::move(reading);
                namedRank = rank;
            }
        }
    }
    if (named) {
        return named;
    }
    std::u16string reading;
    // The best path starts after the sentence's begin node, and its words are joined without
    // blanks.
    for (const mecab_node_t* node = mecab_->bosNode(mecab_->lattice)->next;
         node != nullptr && node->stat != MECAB_EOS_NODE; node = node->next) {
        std::optional<std::u16string> word = EntryReading(Fields(node->feature));
        if (!word) {
            // A word without a reading can still stand for itself if it is written in kana. The
            // surface is not null-terminated, so its length bounds it.
            const std::u16string surface = Utf16(std::string_view(node->surface, node->length));
            if (!IsKana(surface)) {
                return std::nullopt;
            }
            word = Hiragana(surface);
        }
        reading += *word;
    }
    return reading;
}

}  // namespace kanadex
