#include "app/contacts_command.h"

#include "platform/backup_copy.h"
#include "platform/code_page.h"
#include "platform/file_stamp.h"
#include "contacts_core/contact_fields.h"
#include "records/data_file.h"
#include "contacts_core/reading_key.h"
#include "contacts_core/vcard_export.h"
#include "contacts_core/vcard_import.h"
#include "readings/name_readings.h"
#include "settings/rw_ini.h"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace kanadex {
namespace {

constexpr std::array kOptions = {"--import-vcard", "--export-vcard", "--data-file",
                                 "--unknown-key"};

struct Request {
    std::vector<std::string> importFiles;
    std::optional<std::string> exportFile;
    std::optional<std::string> dataFile;
    std::optional<std::string> unknownKey;  // as typed, UTF-8
};

bool IsOption(const std::string& argument) { return argument.starts_with("--"); }

// Every argument belongs to one of the options, each option comes once with its values.
std::optional<Request> Parse(const std::vector<std::string>& arguments, std::ostream& err) {
    Request request;
    bool importGiven = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& option = arguments[i];
        std::vector<std::string> values;
        while (i + 1 < arguments.size() && !IsOption(arguments[i + 1])) {
            values.push_back(arguments[++i]);
        }
        const bool single = values.size() == 1;
        if (option == "--import-vcard" && !importGiven && !values.empty()) {
            importGiven = true;
            request.importFiles = std::move(values);
        } else if (option == "--export-vcard" && !request.exportFile && single) {
            request.exportFile = values[0];
        } else if (option == "--data-file" && !request.dataFile && single) {
            request.dataFile = values[0];
        } else if (option == "--unknown-key" && !request.unknownKey && single) {
            request.unknownKey = values[0];
        } else {
            err << "引数が正しくありません: " << option << "\n";
            return std::nullopt;
        }
    }
    if (importGiven == request.exportFile.has_value() ||
        (request.exportFile && request.unknownKey)) {
        err << "--import-vcard と --export-vcard のどちらか一つを指定してください。\n";
        return std::nullopt;
    }
    return request;
}

const char kUsage[] =
    "使い方: kanadex --import-vcard FILE.vcf... [--data-file BOOK.csv] [--unknown-key KEY]\n"
    "        kanadex --export-vcard OUT.vcf [--data-file BOOK.csv]\n";

// A key of the key table: a group or custom tab "1" to "15", or a kana that is its own key.
std::optional<std::string> UnknownKey(const std::optional<std::string>& typed) {
    if (!typed) {
        return kDefaultUnknownKey;
    }
    for (int tab = 1; tab <= 15; ++tab) {
        if (*typed == std::to_string(tab)) {
            return *typed;
        }
    }
    const Cp932Encoding key = Utf8ToCp932(*typed);
    if (key.unmappable.empty() && KeyFromReading(*typed) == key.bytes) {
        return key.bytes;
    }
    return std::nullopt;
}

std::string DataFileOf(const Request& request) {
    if (request.dataFile) {
        return *request.dataFile;
    }
    ReadIni();
    return DataFileNativePath(DataFiles[DataSetInUse()]);
}

// A save of the window that was cut short leaves the data file torn and its old content in a copy;
// the window asks what to do with it, and until then nothing here reads the file or writes it,
// since the next save would take the copy away.
void RefuseTornFile(const std::string& file) {
    RemoveNeedlessCopies(file);
    const std::vector<LeftoverCopy> copies = LeftoverCopies(file);
    if (!copies.empty() && StampOf(file).exists) {
        throw std::runtime_error("データファイル " + file +
                                 " は保存の途中で止まったため、壊れている可能性があります。"
                                 "保存する前の内容の控えが " +
                                 copies.back().path +
                                 " にあります。Kanadex のウィンドウで開くと、"
                                 "控えの内容に戻すかどうかを選べます");
    }
}

// The data file's messages name no file, which the shell needs.
template <typename Step>
void WithName(const std::string& file, Step step) {
    try {
        step();
    } catch (const EInOutError& error) {
        throw WithFileName(file, error);
    }
}

int Import(const Request& request, const std::string& unknownKey, std::ostream& out,
           std::ostream& err) {
    std::vector<VCard> cards = ReadVCardFiles(request.importFiles);
    const std::string file = DataFileOf(request);
    RefuseTornFile(file);
    LineList lines;
    WithName(file, [&] { LoadAllLines(file, lines); });
    const ContactsHeader header = ContactsHeaderFrom(lines);
    const ImportPlan plan =
        PlanImport(cards, header, header.fields, unknownKey, false, lines, &ProgramReadings());
    // The plan holds what the import needs: a large file's cards go before the import's lines.
    std::vector<VCard>().swap(cards);
    for (const ImportCard& card : plan.cards) {
        if (card.outcome == CardOutcome::Unstorable) {
            err << card.record.name << ": Shift-JIS にない文字があります: "
                << CharactersText(card.unstorable) << "\n";
        }
    }
    std::size_t added = 0;
    WithName(file, [&] { added = ImportIntoFile(file, plan).lines.size(); });
    const std::size_t duplicates = plan.Count(CardOutcome::Duplicate) +
                                   (plan.Count(CardOutcome::New) - added);
    out << "vCard 読み込み: " << added << " 件を追加、重複 " << duplicates << " 件を省略、"
        << "Shift-JIS にない文字のため " << plan.Count(CardOutcome::Unstorable)
        << " 件と名前のない " << plan.Count(CardOutcome::Nameless)
        << " 件を読み込まず、読みの分からない " << plan.UnknownKeys() << " 件はキー「"
        << Cp932ToUtf8(unknownKey) << "」に入れました。\n";
    return 0;
}

int Export(const Request& request, std::ostream& out) {
    const std::string file = DataFileOf(request);
    RefuseTornFile(file);
    const std::size_t records = ExportVCards(file, *request.exportFile, &ProgramReadings());
    out << "vCard 書き出し: " << records << " 件を " << *request.exportFile
        << " に書き出しました。\n";
    return 0;
}

}  // namespace

std::optional<int> RunContactsCommand(const std::vector<std::string>& arguments, std::ostream& out,
                                      std::ostream& err) {
    const bool ours = std::any_of(arguments.begin(), arguments.end(), [](const std::string& a) {
        return std::find(kOptions.begin(), kOptions.end(), a) != kOptions.end();
    });
    if (!ours) {
        return std::nullopt;
    }
    const std::optional<Request> request = Parse(arguments, err);
    if (!request) {
        err << kUsage;
        return 2;
    }
    const std::optional<std::string> unknownKey = UnknownKey(request->unknownKey);
    if (!unknownKey) {
        err << "--unknown-key はタブのキー (あ か さ … を、1 〜 15) にしてください: "
            << *request->unknownKey << "\n"
            << kUsage;
        return 2;
    }
    try {
        return request->exportFile ? Export(*request, out)
                                   : Import(*request, *unknownKey, out, err);
    } catch (const std::exception& error) {
        err << error.what() << "\n";
        return 1;
    }
}

}  // namespace kanadex
