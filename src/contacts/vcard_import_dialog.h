#pragma once

#include "contacts/import_preview_model.h"
#include "contacts_core/identity_store.h"
#include "contacts_core/vcard_import.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QTableView>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kanadex {

// The vCard import dialog: a preview of every card as it would be filed, and the choices for it.
//
// Per card: name, reading, key, the four detail fields and what becomes of it, with counts. The
// user chooses the kind each detail field takes, the tab the cards go to, the tab of the cards
// without a reading and whether unstorable characters become "〓"; per row, whether the card
// comes in, its reading (the key follows) and its tab. OK imports the plan shown.
class VCardImportDialog : public QDialog {
    Q_OBJECT

public:
    static constexpr int kReadingColumn = ImportPreviewModel::kReadingColumn;
    static constexpr int kKeyColumn = ImportPreviewModel::kKeyColumn;
    static constexpr int kOutcomeColumn = ImportPreviewModel::kOutcomeColumn;

    // fileLines: the data file's lines as read when the dialog opens, to find the same people;
    // identities: the data file's. unknownKey: where cards without a
    // reading go at first, when a tab shows it.
    VCardImportDialog(std::vector<VCard> cards, ContactsHeader header, LineList fileLines,
                      const IdentityStore& identities, const std::string& unknownKey,
                      QWidget* parent = nullptr);

    const ImportPlan& Plan() const { return preview_->Plan(); }
    // The readings the user typed in the preview for the cards to be added, each with the
    // card's name as the file will hold it (CP932).
    std::vector<std::pair<std::string, std::string>> TypedReadings() const;
    // The key (CP932) the cards without a reading go to.
    std::string UnknownKey() const;

    // What the dialog holds, handed over once it has closed: the plan to import, and the cards
    // and lines it was made of, so that a large import is saved and dropped off the window's
    // thread. The dialog shows nothing after.
    struct Held {
        ImportPlan plan;
        std::vector<VCard> cards;
        LineList fileLines;
    };
    Held Release();

    // The reading of a row as the user gives it; the row's key follows it.
    void SetRowReading(int row, const QString& reading);
    // The tab of a row, by its key (CP932).
    void SetRowKey(int row, const std::string& key);
    // Whether a row's card comes in.
    void SetRowChosen(int row, bool chosen);

    std::array<QComboBox*, 4> FieldChoices{};
    QComboBox* TabChoice = nullptr;      // each card's own tab, or one tab for all
    QComboBox* UnknownChoice = nullptr;  // the tab of the cards without a reading
    QCheckBox* Substitute = nullptr;
    QTableView* Preview = nullptr;
    QLabel* Counts = nullptr;
    QDialogButtonBox* Buttons = nullptr;

private:
    // What the user chose for one row, kept over a new plan.
    struct RowChoice {
        bool chosen = true;
        std::optional<std::string> reading;  // UTF-8
        std::optional<std::string> key;      // CP932
    };

    // The dialog's choices that a plan was made with.
    struct Choices {
        std::array<int, 4> fields;
        int tab = 0;
        int unknown = 0;
        bool substitute = false;
        std::vector<RowChoice> rows;
    };

    void Replan();
    std::array<CardField, 4> FieldKinds() const;
    std::string TabKey() const;
    Choices CurrentChoices() const;
    void ShowChoices(const Choices& choices);
    void ApplyRowChoice(ImportCard& card, const RowChoice& row, const std::string& tab) const;
    void RowChanged(int row);
    void ShowCounts();

    std::vector<VCard> cards_;
    ContactsHeader header_;
    LineList fileLines_;
    IdentityStore identities_;
    ImportPreviewModel* preview_ = nullptr;  // holds the plan
    std::vector<RowChoice> rows_;
    std::optional<Choices> planned_;
};

// Shows the dialog modally and returns its result once it has closed. Tests take the person's
// place through SetVCardImportAnswer; an empty answer restores the real loop.
int ShowVCardImportModal(VCardImportDialog& dialog);
void SetVCardImportAnswer(std::function<void(VCardImportDialog& dialog)> answer);

}  // namespace kanadex
