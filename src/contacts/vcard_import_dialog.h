#pragma once

#include "contacts_core/vcard_import.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QTableWidget>

#include <array>
#include <functional>
#include <vector>

namespace kanadex {

// The vCard import dialog: every card as it would be filed (name, reading, key, the four detail
// fields) and what becomes of it, with counts. The user chooses the kind of number or address
// each detail field takes, and whether cards with characters Shift-JIS cannot hold are left out
// or stored with "〓"; the preview follows each choice. OK imports the plan shown.
class VCardImportDialog : public QDialog {
    Q_OBJECT

public:
    // fileLines: the data file's lines as read when the dialog opens, to find duplicates.
    VCardImportDialog(std::vector<VCard> cards, ContactsHeader header, LineList fileLines,
                      QWidget* parent = nullptr);

    const ImportPlan& Plan() const { return plan_; }

    std::array<QComboBox*, 4> FieldChoices{};
    QCheckBox* Substitute = nullptr;
    QTableWidget* Preview = nullptr;
    QLabel* Counts = nullptr;
    QDialogButtonBox* Buttons = nullptr;

private:
    void Replan();
    void ShowPlan();

    std::vector<VCard> cards_;
    ContactsHeader header_;
    LineList fileLines_;
    ImportPlan plan_;
};

// Shows the dialog modally and returns its result once it has closed. Tests take the person's
// place through SetVCardImportAnswer; an empty answer restores the real loop.
int ShowVCardImportModal(VCardImportDialog& dialog);
void SetVCardImportAnswer(std::function<void(VCardImportDialog& dialog)> answer);

}  // namespace kanadex
