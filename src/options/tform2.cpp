#include "options/tform2.h"

#include "options/address_book_link_dialog.h"
#include "options/file_chooser.h"
#include "options/mail_hp.h"
#include "platform/code_page.h"
#include "platform/path_parts.h"
#include "platform/program_path.h"
#include "records/field_rules.h"
#include "settings/rw_ini.h"
#include "ui/cp932_text.h"
#include "ui/error_box.h"

#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QShowEvent>

#include <optional>
#include <stdexcept>
#include <utility>

namespace kanadex {

std::array<std::string, 4> NewDataFiles;
std::string NewEditorPath;

namespace {

// Bytes of a text for the settings file. A character CP932 cannot hold would come back as
// another, a line break would split the key's line, and a Ctrl-Z or NUL would end the file or
// the value for whoever reads it next, so each is refused.
std::string StorableText(const QString& text, Cp932Encoding encoded, const char* refusal) {
    if (!encoded.unmappable.empty() || HoldsLineBreakOrControl(encoded.bytes)) {
        throw std::runtime_error(refusal + text.toStdString());
    }
    return std::move(encoded.bytes);
}

std::string StorablePath(const QString& path) {
    return StorableText(path, Utf16ToCp932(path.toStdU16String()),
                        "このパスは設定ファイルに保存できません: ");
}

std::string StorableName(const QString& name) {
    return StorableText(name, TypedTextToCp932(name.toStdU16String()),
                        "この名前は設定ファイルに保存できません: ");
}

QString FileNameShown(const std::string& path) { return ShownText(FileNamePart(path)); }

// The folder of a file, when it is there.
QString FolderOf(const std::string& nativePath) {
    const QFileInfo file(QString::fromStdString(nativePath));
    return QFileInfo(file.absolutePath()).isDir() ? file.absolutePath() : QString();
}

// The chooser opens in the folder of the file chosen so far.
ChooserStart DataFileStart(const std::string& dataFile) {
    return {QStringLiteral("*.csv"), FolderOf(DataFileNativePath(dataFile))};
}

// Programs have no extension of their own here, so every program is listed; the chooser opens
// in the editor's folder, or, for an editor found on the search path, where programs live.
ChooserStart EditorStart(const std::string& editorPath) {
    const std::string native = NativePath(editorPath);
    QString folder = native.find('/') != std::string::npos ? FolderOf(native) : QString();
    return {QStringLiteral("*"), folder.isEmpty() ? QStringLiteral("/usr/bin") : folder, true};
}

}  // namespace

TForm2::TForm2(QWidget* parent) : QDialog(parent) {
    BuildControls();
    WireEvents();
    Guarded([this] { FormCreate(); });
}

void TForm2::WireEvents() {
    const std::array<std::pair<QPushButton*, void (TForm2::*)()>, 5> choosers = {{
        {Button1, &TForm2::Button1Click},
        {Button2, &TForm2::Button2Click},
        {Button3, &TForm2::Button3Click},
        {Button4, &TForm2::Button4Click},
        {Button5, &TForm2::Button5Click},
    }};
    for (const auto& [button, click] : choosers) {
        connect(button, &QPushButton::clicked, this,
                [this, click = click] { Guarded([this, click] { (this->*click)(); }); });
    }
    // OK closes the dialog only when its copying ran to the end.
    connect(Button6, &QPushButton::clicked, this, [this] {
        if (Guarded([this] { Button6Click(); })) {
            accept();
        }
    });
    connect(Button7, &QPushButton::clicked, this, &QDialog::reject);
    connect(AddressBookButton, &QPushButton::clicked, this,
            [this] { Guarded([this] { AddressBookClick(); }); });
    Label8->installEventFilter(this);
    Label9->installEventFilter(this);
}

void TForm2::FormCreate() {
    NewDataFiles = DataFiles;
    NewEditorPath = EditorPath;
    for (int n = 0; n < 4; ++n) {
        shownNames_[n] = DataNames[n];
        Edits()[n]->setText(ShownText(shownNames_[n]));
        DataPanels()[n]->setText(FileNameShown(NewDataFiles[n]));
    }
    Panel5->setText(FileNameShown(NewEditorPath));
}

void TForm2::Button1Click() { ChooseDataFile(0); }
void TForm2::Button2Click() { ChooseDataFile(1); }
void TForm2::Button3Click() { ChooseDataFile(2); }
void TForm2::Button4Click() { ChooseDataFile(3); }

void TForm2::ChooseDataFile(int number) {
    const std::optional<QString> chosen = ChooseFile(this, DataFileStart(NewDataFiles[number]));
    if (!chosen) {
        return;
    }
    NewDataFiles[number] = StorablePath(*chosen);
    DataPanels()[number]->setText(FileNameShown(NewDataFiles[number]));
}

void TForm2::Button5Click() {
    const std::optional<QString> chosen = ChooseFile(this, EditorStart(NewEditorPath));
    if (!chosen) {
        return;
    }
    NewEditorPath = StorablePath(*chosen);
    Panel5->setText(FileNameShown(NewEditorPath));
}

void TForm2::Button6Click() {
    // Every name is checked before anything is copied, so that a refused one changes nothing.
    std::array<std::string, 4> names;
    for (int n = 0; n < 4; ++n) {
        const QString typed = Edits()[n]->text();
        names[n] = typed == ShownText(shownNames_[n]) ? shownNames_[n] : StorableName(typed);
    }
    DataFiles = NewDataFiles;
    EditorPath = NewEditorPath;
    DataNames = std::move(names);
}

// The data set in use comes first; the link is saved by the link dialog's own OK, since it
// belongs to the data file, not to the settings.
void TForm2::AddressBookClick() {
    std::array<LinkableDataSet, 4> dataSets;
    for (int n = 0; n < 4; ++n) {
        dataSets[n] = {Edits()[n]->text(), DataFileNativePath(NewDataFiles[n])};
    }
    AddressBookLinkDialog dialog(std::move(dataSets), DataSetInUse(), this);
    dialog.move(x() + 20, y());
    ShowAddressBookLinkModal(dialog);
}

void TForm2::Label8Click() { MailAndHP1->OpenHomePage(); }

void TForm2::Label9Click() { MailAndHP1->SendMail(); }

void TForm2::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) {
        Guarded([this] { FormCreate(); });
    }
}

void TForm2::keyPressEvent(QKeyEvent* event) {
    // Enter presses the button that has the focus; in a name field it does nothing, since no
    // button stands for the whole dialog.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && !qobject_cast<QPushButton*>(focusWidget())) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TForm2::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (watched == Label8) {
            Guarded([this] { Label8Click(); });
            return true;
        }
        if (watched == Label9) {
            Guarded([this] { Label9Click(); });
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

std::array<QLineEdit*, 4> TForm2::Edits() const { return {Edit1, Edit2, Edit3, Edit4}; }

std::array<QLabel*, 4> TForm2::DataPanels() const { return {Panel1, Panel2, Panel3, Panel4}; }

}  // namespace kanadex
