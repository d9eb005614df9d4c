/*
 * Runs the command-line import and export of vCards against a data file and turns the outcome into
 * an exit status. RunContactsCommand sorts the arguments first: help, a contacts command, an
 * unknown option, or nothing for it to do. Parse then builds a Request, and Import or Export works
 * out the data file, passes it through RefuseTornFile and only then loads or exports it. Refusals
 * and failures further down travel as exceptions, which RunContactsCommand prints to the error
 * stream.
 */
#include "app/contacts_command.h"
#include "app/torn_file.h"

#include "platform/code_page.h"
#include "contacts_core/contact_fields.h"
#include "records/data_file.h"
#include "contacts_core/identity_store.h"
#include "contacts_core/vcard_export.h"
#include "contacts_core/vcard_import.h"
#include "readings/name_readings.h"
#include "settings/rw_ini.h"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace kanadex {
namespace {

// An argument equal to one of these makes the whole command line a contacts command. Each needs
// its branch in Parse too, or it ends there as a wrong argument.
constexpr std::array kOptions = {"--import-vcard", "--export-vcard", "--data-file",
                                 "--unknown-key"};

// Once Parse returns it, either importFiles holds at least one name or exportFile is set, never
// both, and unknownKey comes only with an import.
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
        // Takes everything up to the next option as this one's values. For "--import-vcard a.vcf
        // b.vcf --data-file c.csv", i stops at 2 with two values, and the outer loop goes on at 3,
        // the next option.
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
            // Reached by an unknown option, a repeated one, a wrong number of values, and a value
            // that stands before any option, since that is itself taken as the option.
            err << "引数が正しくありません: " << option << "\n";
            return std::nullopt;
        }
    }
    // The two sides are equal when both commands are given or neither is, so this one comparison
    // refuses both cases.
    if (importGiven == request.exportFile.has_value() ||
        (request.exportFile && request.unknownKey)) {
        err << "--import-vcard と --export-vcard のどちらか一つを指定してください。\n";
        return std::nullopt;
    }
    return request;
}

const char kUsage[] =
    "使い方: kanadex [FILE.vcf]\n"
    "        kanadex --import-vcard FILE.vcf... [--data-file BOOK.csv] [--unknown-key KEY]\n"
    "        kanadex --export-vcard OUT.vcf [--data-file BOOK.csv]\n"
    "        kanadex --link-carddav URL --user NAME [--address-book NAME] [--data-file BOOK.csv]\n"
    "                [--accept-certificate SHA256] [--allow-plain-http]\n"
    "        kanadex --sync [--data-file BOOK.csv] [--allow-mass-delete]\n"
    "        kanadex --help\n"
    "FILE.vcf を渡すと、ウィンドウを開いてその連絡先の読み込みを始めます。\n"
    "パスワードはキーリングから、なければ標準入力から読みます。\n";

// The tabs a data file shows, for a message: the kana rows, then the other tabs' keys with
// their captions.
std::string TabsText(const ContactsHeader& header) {
    std::string text = header.customTabs ? "" : "あ か さ … を";
    for (const std::string& key : header.TabKeys()) {
        // With custom tabs the text starts empty, so the first key gets no separator; otherwise
        // the kana rows come first and every key gets one.
        text += text.empty() ? "" : "、";
        text += key;
        if (const std::string caption = header.TabCaption(key); !caption.empty()) {
            text += " (" + Cp932ToUtf8(caption) + ")";
        }
    }
    return text;
}

std::string DataFileOf(const Request& request) {
    if (request.dataFile) {
        return *request.dataFile;
    }
    // DataFiles and DataSetInUse are used only after the settings are read. A file named by
    // --data-file returns earlier and leaves them unread, which Export has to make up for.
    ReadIni();
    return DataFileNativePath(DataFiles[DataSetInUse()]);
}

// The data file's messages name no file, which the shell needs.
template <typename Step>
void WithName(const std::string& file, Step step) {
    try {
        step();
    } catch (const EInOutError& error) {
        // Only EInOutError gets the file's name added; other exceptions pass through unchanged.
        throw WithFileName(file, error);
    }
}

int Import(const Request& request, std::ostream& out, std::ostream& err) {
    std::vector<VCard> cards = ReadVCardFiles(request.importFiles);
    const std::string file = DataFileOf(request);
    RefuseTornFile(file);
    LineList lines;
    WithName(file, [&] { LoadAllLines(file, lines); });
    const ContactsHeader header = ContactsHeaderFrom(lines);
    // Without the option an empty text is converted, which has nothing unmappable, and the default
    // key is used. That key must pass the ShowsKey check below as well, so a data file with no tab
    // for it needs --unknown-key.
    const Cp932Encoding typed = Utf8ToCp932(request.unknownKey.value_or(""));
    const std::string unknownKey = request.unknownKey ? typed.bytes : kDefaultUnknownKey;
    // A record under a key no tab shows could never be found again.
    if (!typed.unmappable.empty() || !header.ShowsKey(unknownKey)) {
        err << "--unknown-key のキー「" << request.unknownKey.value_or("")
            << "」を見せるタブがありません。このデータのタブ: " << TabsText(header) << "\n"
            << kUsage;
        return 2;
    }
    IdentityStore identities = IdentityStore::Load(file);
    const ImportPlan plan = PlanImport(cards, header, header.fields, unknownKey, false, lines,
                                       identities, &ProgramReadings());
    // The plan holds what the import needs: a large file's cards go before the import's lines.
    std::vector<VCard>().swap(cards);
    for (const ImportCard& card : plan.cards) {
        if (card.outcome == CardOutcome::Unstorable) {
            err << card.record.name << ": Shift-JIS にない文字があります: "
                << CharactersText(card.unstorable) << "\n";
        }
    }
    AddedLines done;
    WithName(file, [&] { done = ImportIntoFile(file, plan, identities); });
    // Saved only after the data file has been written: when ImportIntoFile throws, this is skipped
    // and the identities of a failed import are not stored.
    identities.Save();
    const std::size_t added = done.lines.size();
    // Cards planned as new or as updates that the import did not carry out count as duplicates
    // too. With 3 duplicates, 10 new of which 8 were added, and 4 updates of which 3 were made,
    // the sum is 3 + 2 + 1 = 6.
    const std::size_t duplicates = plan.Count(CardOutcome::Duplicate) +
                                   (plan.Count(CardOutcome::New) - added) +
                                   (plan.Count(CardOutcome::Update) - done.updated);
    out << "vCard 読み込み: " << added << " 件を追加、" << done.updated << " 件を更新、重複 "
        << duplicates << " 件を省略、"
        << "Shift-JIS にない文字のため " << plan.Count(CardOutcome::Unstorable)
        << " 件と名前のない " << plan.Count(CardOutcome::Nameless)
        << " 件を読み込まず、読みの分からない " << plan.UnknownKeys() << " 件はキー「"
        << Cp932ToUtf8(unknownKey) << "」に入れました。\n";
    return 0;
}

int Export(const Request& request, std::ostream& out) {
    const std::string file = DataFileOf(request);
    RefuseTornFile(file);
    if (request.dataFile) {
        ReadIni();  // for the data sets' files, which the export must not replace
    }
    // Must come before ExportVCards, which writes to the path checked here.
    RefuseProgramFiles(*request.exportFile, file);
    const std::size_t records = ExportVCards(file, *request.exportFile, &ProgramReadings());
    out << "vCard 書き出し: " << records << " 件を " << *request.exportFile
        << " に書き出しました。\n";
    return 0;
}

}  // namespace

const char* CommandUsage() { return kUsage; }

// Gives the exit status, 0 for success, 1 for a failure while running and 2 for wrong usage, or
// nothing when the arguments hold no command for it, as with a lone FILE.vcf.
std::optional<int> RunContactsCommand(const std::vector<std::string>& arguments, std::ostream& out,
                                      std::ostream& err) {
    // Looked for first, so --help wins even among arguments that would otherwise be refused.
    if (std::find(arguments.begin(), arguments.end(), "--help") != arguments.end()) {
        out << kUsage;
        return 0;
    }
    const bool ours = std::any_of(arguments.begin(), arguments.end(), [](const std::string& a) {
        return std::find(kOptions.begin(), kOptions.end(), a) != kOptions.end();
    });
    if (!ours) {
        // Qt's own options begin with one "-"; a "--" option is no one's.
        for (const std::string& argument : arguments) {
            if (argument.starts_with("--")) {
                err << "知らないオプションです: " << argument << "\n" << kUsage;
                return 2;
            }
        }
        return std::nullopt;
    }
    const std::optional<Request> request = Parse(arguments, err);
    if (!request) {
        err << kUsage;
        return 2;
    }
    try {
        return request->exportFile ? Export(*request, out) : Import(*request, out, err);
    } catch (const std::exception& error) {
        err << error.what() << "\n";
        return 1;
    }
}

}  // namespace kanadex
