#pragma once

#include "contacts_core/sync_state.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace kanadex {

// A data set as the settings dialog holds it while it is open.
struct LinkableDataSet {
    QString name;
    std::string dataFile;  // in the file system's encoding
};

// Links a data set's data file with a CardDAV address book: the server, the user, the book
// chosen from those the server offers, and how often the window syncs it. The link is saved by
// OK, the password goes to the keyring; an unlink, once confirmed, is done at once.
class AddressBookLinkDialog : public QDialog {
    Q_OBJECT

public:
    AddressBookLinkDialog(std::array<LinkableDataSet, 4> dataSets, int current,
                          QWidget* parent = nullptr);

    void FindClick();
    void UnlinkClick();
    void OkClick();

    QComboBox* DataSetChoice = nullptr;
    QLineEdit* Server = nullptr;
    QLineEdit* User = nullptr;
    QLineEdit* Password = nullptr;
    QPushButton* FindButton = nullptr;
    QComboBox* BookChoice = nullptr;  // the book's URL as its data
    QSpinBox* Interval = nullptr;     // minutes; 0: only when asked
    QLabel* LinkState = nullptr;
    QPushButton* UnlinkButton = nullptr;
    QDialogButtonBox* Buttons = nullptr;

private:
    // The chosen data set's link as saved, in the fields.
    void ShowLink();
    std::string DataFile() const;
    // The saved link with the server and the user as typed.
    SyncLink Typed() const;
    std::pair<std::string, std::string> TypedAccount() const;

    std::array<LinkableDataSet, 4> dataSets_;
    std::optional<SyncLink> saved_;
    // What the person accepted here (certificates, plain HTTP) on top of the saved link.
    SyncLink accepted_;
    // The server and the user the listed books belong to.
    std::pair<std::string, std::string> booksOf_;
};

// Shows the dialog modally and returns its result once it has closed. Tests take the person's
// place through SetAddressBookLinkAnswer; an empty answer restores the real loop.
int ShowAddressBookLinkModal(AddressBookLinkDialog& dialog);
void SetAddressBookLinkAnswer(std::function<void(AddressBookLinkDialog& dialog)> answer);

}  // namespace kanadex
