/*
 * Lets the person link one of four data files with a CardDAV address book, search a server for its
 * books, and undo a link. Choosing a data set loads its saved link into the fields; a search fills
 * the book list and records the account it was made for; OK compares that account with the fields
 * before it saves. Consent given during a search is held in memory and reaches the disk with OK.
 * The button handlers report faults by throwing, and the connections run them through Guarded, so
 * a fault in OK keeps the dialog open.
 */
#include "options/address_book_link_dialog.h"

#include "carddav/carddav_error.h"
#include "sync/address_book_link.h"
#include "sync/password_store.h"
#include "ui/answered_modal.h"
#include "ui/background_work.h"
#include "ui/error_box.h"
#include "ui/fit_screen.h"
#include "ui/question_box.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>
#include <tuple>
#include <vector>

namespace kanadex {
namespace {

// The static is built at the first call, whichever function makes it, and starts empty.
std::function<void(AddressBookLinkDialog&)>& Answer() {
    static std::function<void(AddressBookLinkDialog&)> answer;
    return answer;
}

// Whether the person lets the next try go where error stopped it: a certificate that does not
// verify, taken for this server's from now on, or plain HTTP to a host that is not this machine.
bool AcceptedByPerson(const CardDavError& error, SyncLink& link) {
    switch (error.kind()) {
        case CardDavError::Kind::Untrusted:
            if (!AskYesNo(
                    ErrorBoxText(error) +
                    QStringLiteral("\n\nこの証明書を、このサーバーのものとして受け入れますか?"))) {
                return false;
            }
            // Stored under the server's key, so a later certificate accepted for the same server
            // replaces this one. The change is to the caller's link alone.
            link.acceptedCertificates[ServerKey(link.server)] = error.fingerprint();
            return true;
        case CardDavError::Kind::PlainHttp:
            if (!AskYesNo(ErrorBoxText(error) +
                          QStringLiteral("\n\nそれでも暗号化しない HTTP で接続しますか?"))) {
                return false;
            }
            link.plainHttpConfirmed = true;
            return true;
        default:
            // Other kinds of error cannot be settled by a question; the caller throws them on.
            return false;
    }
}

}  // namespace

// Expects current to be 0 to 3, since the chosen index goes unchecked into dataSets_.
AddressBookLinkDialog::AddressBookLinkDialog(std::array<LinkableDataSet, 4> dataSets, int current,
                                             QWidget* parent)
    : QDialog(parent), dataSets_(std::move(dataSets)) {
    setWindowTitle(QStringLiteral("アドレス帳と同期"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    DataSetChoice = new QComboBox(this);
    // Added in array order, so that an entry's index is also its data set's index in DataFile.
    for (int n = 0; n < 4; ++n) {
        DataSetChoice->addItem(QStringLiteral("ﾃﾞｰﾀ%1  %2").arg(n).arg(dataSets_[n].name));
    }
    form->addRow(QStringLiteral("データ(&D):"), DataSetChoice);
    Server = new QLineEdit(this);
    form->addRow(QStringLiteral("サーバー(&S):"), Server);
    User = new QLineEdit(this);
    form->addRow(QStringLiteral("ユーザー名(&U):"), User);
    Password = new QLineEdit(this);
    Password->setEchoMode(QLineEdit::Password);
    Password->setPlaceholderText(QStringLiteral("保存してあるときは空のまま"));
    form->addRow(QStringLiteral("パスワード(&P):"), Password);
    FindButton = new QPushButton(QStringLiteral("アドレス帳を探す(&F)"), this);
    form->addRow(QString(), FindButton);
    BookChoice = new QComboBox(this);
    form->addRow(QStringLiteral("アドレス帳(&A):"), BookChoice);
    Interval = new QSpinBox(this);
    // Up to one day, 1440 minutes. At the minimum, 0, the box shows the special text below instead
    // of a number.
    Interval->setRange(0, 24 * 60);
    Interval->setSuffix(QStringLiteral(" 分ごと"));
    Interval->setSpecialValueText(QStringLiteral("「同期」を選んだときだけ"));
    form->addRow(QStringLiteral("自動で同期(&I):"), Interval);
    layout->addLayout(form);

    auto* state = new QHBoxLayout;
    LinkState = new QLabel(this);
    // Book names come from the server; as plain text, any markup in one is shown as it is written.
    LinkState->setTextFormat(Qt::PlainText);
    LinkState->setWordWrap(true);
    state->addWidget(LinkState, 1);
    UnlinkButton = new QPushButton(QStringLiteral("結び付けを解く"), this);
    state->addWidget(UnlinkButton);
    layout->addLayout(state);

    Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    Buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("ＯＫ"));
    Buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("ｷｬﾝｾﾙ"));
    layout->addWidget(Buttons);
    resize(sizeHint().expandedTo(QSize(420, 0)));
    FitToScreen(*this);

    // Set before the signal is connected, so that the first link is loaded once, by the call
    // below.
    DataSetChoice->setCurrentIndex(current);
    Guarded([this] { ShowLink(); });
    connect(DataSetChoice, &QComboBox::currentIndexChanged, this,
            [this] { Guarded([this] { ShowLink(); }); });
    connect(FindButton, &QPushButton::clicked, this, [this] { Guarded([this] { FindClick(); }); });
    connect(UnlinkButton, &QPushButton::clicked, this,
            [this] { Guarded([this] { UnlinkClick(); }); });
    // The dialog closes only once the link is saved.
    connect(Buttons, &QDialogButtonBox::accepted, this, [this] {
        if (Guarded([this] { OkClick(); })) {
            accept();
        }
    });
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

std::string AddressBookLinkDialog::DataFile() const {
    return dataSets_[DataSetChoice->currentIndex()].dataFile;
}

void AddressBookLinkDialog::ShowLink() {
    // Nothing of the data set shown before stays, should this one's state not be read.
    saved_.reset();
    accepted_ = {};
    for (QLineEdit* field : {Server, User, Password}) {
        field->clear();
    }
    // An emptied list has index -1, which OkClick refuses. That holds even when the load below
    // throws and booksOf_ still names the earlier account.
    BookChoice->clear();
    Interval->setValue(0);
    UnlinkButton->setEnabled(false);
    LinkState->clear();
    saved_ = SyncState::Load(DataFile()).Link();
    if (!saved_) {
        LinkState->setText(QStringLiteral("アドレス帳と結び付けていません。"));
        booksOf_ = {};
        return;
    }
    // Starts from the whole saved link, so that Typed carries over what the form has no field for,
    // such as accepted certificates.
    accepted_ = *saved_;
    Server->setText(QString::fromStdString(saved_->server));
    User->setText(QString::fromStdString(saved_->user));
    Interval->setValue(saved_->intervalMinutes);
    // Read back from the fields, so it is trimmed just as OkClick's comparison is. A saved link
    // can then be confirmed with a new interval and no new search.
    booksOf_ = TypedAccount();
    const QString book = QString::fromStdString(saved_->addressBookName);
    BookChoice->addItem(book, QString::fromStdString(saved_->addressBookUrl));
    LinkState->setText(QStringLiteral("アドレス帳「%1」と結び付けています。").arg(book));
    UnlinkButton->setEnabled(true);
}

// Blanks around either text do not count: "anna " and "anna" are the same account.
std::pair<std::string, std::string> AddressBookLinkDialog::TypedAccount() const {
    return {Server->text().trimmed().toStdString(), User->text().trimmed().toStdString()};
}

SyncLink AddressBookLinkDialog::Typed() const {
    SyncLink link = accepted_;
    std::tie(link.server, link.user) = TypedAccount();
    return link;
}

void AddressBookLinkDialog::FindClick() {
    // A copy: consent given during a search that then fails is dropped with it.
    SyncLink link = Typed();
    if (link.server.empty() || link.user.empty()) {
        throw std::runtime_error("サーバーのアドレスとユーザー名を入れてください。");
    }
    std::string password = Password->text().toStdString();
    // An empty field stands for the password already kept; if there is none, the text stays empty
    // and the check below throws.
    if (password.empty()) {
        password = PasswordStore::Find(link.server, link.user).value_or(std::string());
    }
    if (password.empty()) {
        throw std::runtime_error("パスワードを入れてください。");
    }
    std::vector<AddressBook> books;
    // Each pass ends with the books, with a throw, or with one more consent written to link. The
    // call captures link by reference, so the next try goes out with that consent.
    for (;;) {
        try {
            books =
                RunInBackground(this, QStringLiteral("アドレス帳を探しています…"),
                                [&](WorkProgress&) { return FindAddressBooks(link, password); });
            break;
        } catch (const CardDavError& error) {
            if (!AcceptedByPerson(error, link)) {
                throw;
            }
        }
    }
    // Taken over before the check for no books, so that the person is not asked again after an
    // empty result. The server and user are left out, as Typed reads them from the fields.
    accepted_.acceptedCertificates = link.acceptedCertificates;
    accepted_.plainHttpConfirmed = link.plainHttpConfirmed;
    // Thrown before the list is touched: the books listed earlier and their account stay together.
    if (books.empty()) {
        throw std::runtime_error("このサーバーには、このユーザーのアドレス帳がありません。");
    }
    const QString before = BookChoice->currentData().toString();
    BookChoice->clear();
    for (const AddressBook& book : books) {
        BookChoice->addItem(QString::fromStdString(book.name), QString::fromStdString(book.url));
    }
    // Keeps the book chosen before if its URL is listed again. Otherwise findData gives -1, which
    // max turns into 0, the first book.
    BookChoice->setCurrentIndex(std::max(0, BookChoice->findData(before)));
    booksOf_ = {link.server, link.user};
}

void AddressBookLinkDialog::UnlinkClick() {
    if (!saved_ ||
        !AskYesNo(QStringLiteral("%1 とアドレス帳「%2」の結び付けを解きますか?\n"
                                 "同期の記録とパスワードは消え、データファイルとアドレス帳の"
                                 "連絡先はそのまま残ります。")
                      .arg(DataSetChoice->currentText(),
                           QString::fromStdString(saved_->addressBookName)))) {
        return;
    }
    // Loaded again from the file, as the dialog keeps the link but not the rest of the state.
    SyncState state = SyncState::Load(DataFile());
    state.Unlink();
    state.Save();
    // Comes after the save, so that a failed save leaves the password with its link, and before
    // ShowLink, which resets saved_. The account is the saved one, whatever the fields now hold.
    PasswordStore::Forget(saved_->server, saved_->user);
    ShowLink();
}

void AddressBookLinkDialog::OkClick() {
    if (BookChoice->currentIndex() < 0) {
        throw std::runtime_error(
            "「アドレス帳を探す」を押して、同期するアドレス帳を選んでください。");
    }
    // A book's URL belongs to the account it was found with. Without this check, a server edited
    // after the search would be saved with another server's book.
    if (TypedAccount() != booksOf_) {
        throw std::runtime_error(
            "サーバーかユーザー名が変わりました。もう一度「アドレス帳を探す」を"
            "押して、アドレス帳を選んでください。");
    }
    SyncLink link = Typed();
    link.addressBookUrl = BookChoice->currentData().toString().toStdString();
    link.addressBookName = BookChoice->currentText().toStdString();
    link.intervalMinutes = Interval->value();
    // The link goes first: if saving it throws, no password is kept for it.
    SaveLink(DataFile(), link);
    const std::string password = Password->text().toStdString();
    // Nothing typed leaves a password kept earlier as it is.
    if (password.empty()) {
        return;
    }
    // A missing keyring brings a notice and no throw, so the dialog still closes with the link
    // saved.
    if (!PasswordStore::Keep(link.server, link.user, password)) {
        ShowNotice(
            QStringLiteral("キーリングがないため、パスワードは保存していません。"
                           "このプログラムを終えるまでは覚えていて、次に起動したときは"
                           "最初の同期で一度だけ尋ねます。"));
    }
}

int ShowAddressBookLinkModal(AddressBookLinkDialog& dialog) {
    return ShowAnsweredModal(dialog, Answer());
}

void SetAddressBookLinkAnswer(std::function<void(AddressBookLinkDialog& dialog)> answer) {
    Answer() = std::move(answer);
}

}  // namespace kanadex
