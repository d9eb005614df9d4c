/*
 * Lets the user adjust a vCard import before it is saved. A choice that touches all cards goes
 * through Replan, which plans every card in the background and lays the row choices over the
 * result; a change to one row goes through a SetRow method to RowChanged, which redoes that card
 * alone. The plan itself lives in preview_, and index i means the same card in cards_, rows_ and
 * the plan. planned_ remembers the choices behind the plan on show, so that a plan that fails can
 * be undone. TypedReadings reads the plan, so it belongs before Release, which takes the plan
 * away.
 */
#include "contacts/vcard_import_dialog.h"

#include "contacts_core/reading_key.h"
#include "platform/code_page.h"
#include "readings/name_readings.h"
#include "records/record_line.h"
#include "ui/answered_modal.h"
#include "ui/background_work.h"
#include "ui/cp932_text.h"
#include "ui/fit_screen.h"
#include "ui/error_box.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <utility>

namespace kanadex {
namespace {

// The kinds a detail field can take, in the order the choices list them.
constexpr std::array kKinds = {CardField::Voice, CardField::Fax, CardField::Mail, CardField::Cell,
                               CardField::None};

// None leaves the switch and shares the last return with any value outside the enum, so the
// function always gives a text.
QString KindName(CardField kind) {
    switch (kind) {
        case CardField::Voice: return QStringLiteral("電話");
        case CardField::Fax: return QStringLiteral("FAX");
        case CardField::Mail: return QStringLiteral("メール");
        case CardField::Cell: return QStringLiteral("携帯");
        case CardField::None: break;
    }
    return QStringLiteral("なし");
}

// The key cell's editor: the tabs a new card may go to.
class KeyDelegate : public QStyledItemDelegate {
public:
    // Both the pointer and the header reference point into the dialog. As the delegate's parent,
    // the dialog also deletes it.
    KeyDelegate(VCardImportDialog* dialog, const ContactsHeader& header)
        : QStyledItemDelegate(dialog), dialog_(dialog), header_(header) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex& index) const override {
        const ImportCard& card = dialog_->Plan().cards.at(static_cast<std::size_t>(index.row()));
        auto* choices = new QComboBox(parent);
        // The kana row that the card's own reading leads to comes first, if the file has a tab for
        // it. With named tabs ShowsKey refuses kana, so only the numbered tabs are offered.
        if (const std::optional<std::string> kana = KeyFromReading(card.record.reading);
            kana && header_.ShowsKey(*kana)) {
            choices->addItem(ShownText(*kana), QByteArray::fromStdString(*kana));
        }
        for (const std::string& key : header_.TabKeys()) {
            choices->addItem(KeyName(header_, key), QByteArray::fromStdString(key));
        }
        // findData gives -1 when the card's present key is not among the choices; max turns that
        // into 0, so the editor opens on the first entry rather than on none.
        choices->setCurrentIndex(
            std::max(0, choices->findData(QByteArray::fromStdString(card.record.key))));
        return choices;
    }
    // createEditor has already selected the card's key, so there is nothing to load from the
    // model. The base class would put the cell's edit value into the combo box instead.
    void setEditorData(QWidget*, const QModelIndex&) const override {}
    void setModelData(QWidget* editor, QAbstractItemModel*,
                      const QModelIndex& index) const override {
        // The key goes to the dialog and not to the model: kept in rows_, it survives the next
        // plan, while a change to the model's card alone would be lost with it.
        const QByteArray key = static_cast<QComboBox*>(editor)->currentData().toByteArray();
        Guarded([&] { dialog_->SetRowKey(index.row(), key.toStdString()); });
    }

private:
    VCardImportDialog* dialog_;
    const ContactsHeader& header_;
};

// One function for the whole process, made at the first call, which both the setter and the modal
// loop reach through this reference.
std::function<void(VCardImportDialog&)>& Answer() {
    static std::function<void(VCardImportDialog&)> answer;
    return answer;
}

}  // namespace

// The widgets are filled first, the signals connected next and the plan made last, so that filling
// the boxes starts no plan. rows_ takes its size from the member cards_, which is declared before
// it and so already holds the cards; the parameter has been moved from by then.
VCardImportDialog::VCardImportDialog(std::vector<VCard> cards, ContactsHeader header,
                                     LineList fileLines, const IdentityStore& identities,
                                     const std::string& unknownKey, QWidget* parent)
    : QDialog(parent),
      cards_(std::move(cards)),
      header_(std::move(header)),
      fileLines_(std::move(fileLines)),
      identities_(identities),
      rows_(cards_.size()) {
    setWindowTitle(QStringLiteral("vCard 読み込み"));
    auto* layout = new QVBoxLayout(this);

    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("欄に入れるもの:"), this), 0, 0);
    for (int i = 0; i < 4; ++i) {
        auto* caption = new QLabel(ShownText(header_.captions[i]), this);
        FieldChoices[i] = new QComboBox(this);
        caption->setBuddy(FieldChoices[i]);
        for (const CardField kind : kKinds) {
            FieldChoices[i]->addItem(KindName(kind), static_cast<int>(kind));
        }
        // The index in kKinds is also the index in the box, because the loop above added the kinds
        // in that order: Mail, for example, is entry 2. kKinds lists every CardField, so the
        // search finds one.
        FieldChoices[i]->setCurrentIndex(
            static_cast<int>(std::find(kKinds.begin(), kKinds.end(), header_.fields[i]) -
                             kKinds.begin()));
        // Column 0 holds the label, and each field takes two columns after it: field 0 uses 1 and
        // 2, field 3 uses 7 and 8.
        fields->addWidget(caption, 0, 1 + 2 * i);
        fields->addWidget(FieldChoices[i], 0, 2 + 2 * i);
    }
    layout->addLayout(fields);

    auto* tabs = new QHBoxLayout;
    TabChoice = new QComboBox(this);
    // This entry carries an empty key, which TabKey hands on and ApplyRowChoice reads as no common
    // tab. The entries added below carry real keys.
    TabChoice->addItem(header_.customTabs ? QStringLiteral("カードのキーのタブ")
                                          : QStringLiteral("読みのかな行"),
                       QByteArray());
    UnknownChoice = new QComboBox(this);
    for (const std::string& key : header_.TabKeys()) {
        TabChoice->addItem(KeyName(header_, key), QByteArray::fromStdString(key));
        UnknownChoice->addItem(KeyName(header_, key), QByteArray::fromStdString(key));
    }
    // A key that no tab has gives -1 and falls back to the first tab, which is "6" with named tabs
    // and "1" otherwise.
    UnknownChoice->setCurrentIndex(
        std::max(0, UnknownChoice->findData(QByteArray::fromStdString(unknownKey))));
    auto* tabLabel = new QLabel(QStringLiteral("入れるタブ:"), this);
    tabLabel->setBuddy(TabChoice);
    auto* unknownLabel = new QLabel(QStringLiteral("読みの無い連絡先:"), this);
    unknownLabel->setBuddy(UnknownChoice);
    tabs->addWidget(tabLabel);
    tabs->addWidget(TabChoice);
    tabs->addWidget(unknownLabel);
    tabs->addWidget(UnknownChoice);
    tabs->addStretch();
    layout->addLayout(tabs);

    Substitute = new QCheckBox(QStringLiteral("Shift-JIS にない文字を「〓」にして読み込む"), this);
    layout->addWidget(Substitute);

    Preview = new QTableView(this);
    preview_ =
        new ImportPreviewModel(header_, Preview->palette().color(QPalette::PlaceholderText), this);
    Preview->setModel(preview_);
    Preview->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    Preview->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The view does not take ownership of a delegate, so the dialog is passed as its parent.
    Preview->setItemDelegateForColumn(kKeyColumn, new KeyDelegate(this, header_));
    Preview->verticalHeader()->hide();
    Preview->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(Preview, 1);

    Counts = new QLabel(this);
    // The counts are a sentence; on a narrow screen it wraps rather than widen the dialog.
    Counts->setWordWrap(true);
    layout->addWidget(Counts);
    Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    Buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("ｷｬﾝｾﾙ"));
    layout->addWidget(Buttons);
    resize(960, 480);
    FitToScreen(*this);

    // Connected only now, since addItem and setCurrentIndex above would emit currentIndexChanged
    // and start a plan for each box.
    for (QComboBox* choice : FieldChoices) {
        connect(choice, &QComboBox::currentIndexChanged, this,
                [this] { Guarded([this] { Replan(); }); });
    }
    // One tab for all is a new choice for every row.
    connect(TabChoice, &QComboBox::currentIndexChanged, this, [this] {
        Guarded([this] {
            // Only the keys are dropped; ticks and typed readings stay. If the plan then fails,
            // ShowChoices brings the keys back from planned_.
            for (RowChoice& row : rows_) {
                row.key.reset();
            }
            Replan();
        });
    });
    connect(UnknownChoice, &QComboBox::currentIndexChanged, this,
            [this] { Guarded([this] { Replan(); }); });
    connect(Substitute, &QCheckBox::toggled, this, [this] { Guarded([this] { Replan(); }); });
    connect(preview_, &ImportPreviewModel::Ticked, this,
            [this](int row, bool chosen) { Guarded([&] { SetRowChosen(row, chosen); }); });
    connect(preview_, &ImportPreviewModel::ReadingTyped, this,
            [this](int row, const QString& reading) {
                Guarded([&] { SetRowReading(row, reading); });
            });
    connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // planned_ is still empty here and no Guarded surrounds the call, so an exception from the
    // first plan leaves the constructor. A dialog that exists therefore has a plan, which
    // RowChanged relies on.
    Replan();
    // Comes after the plan, because the widths are taken from the rows it fills in.
    Preview->resizeColumnsToContents();
}

std::string VCardImportDialog::UnknownKey() const {
    return UnknownChoice->currentData().toByteArray().toStdString();
}

// The plan is made on a thread of its own; nothing of the dialog changes meanwhile, since no
// window takes input until it is done. A plan the user cancels, or one that fails, leaves the
// choices and the preview as they were.
void VCardImportDialog::Replan() {
    // The widgets are read here, on the window's thread, and the work gets plain copies, since Qt
    // widgets must not be touched from another thread.
    const std::array<CardField, 4> fields = FieldKinds();
    const std::string unknownKey = UnknownKey();
    const bool substitute = Substitute->isChecked();
    ImportPlan plan;
    try {
        plan = RunInBackground(
            isVisible() ? this : parentWidget(), QStringLiteral("プレビューを作っています…"),
            [&](WorkProgress& progress) {
                return PlanImport(cards_, header_, fields, unknownKey, substitute, fileLines_,
                                  identities_, &ProgramReadings(), &progress);
            });
    } catch (...) {
        // The widgets already show the new choice, which has no plan. They go back to the choices
        // of the plan still on show, and the exception travels on to the caller. On the first plan
        // there is nothing to go back to.
        if (planned_) {
            ShowChoices(*planned_);
        }
        throw;
    }
    // Recorded only once the plan has succeeded, so planned_ never describes choices without a
    // plan.
    planned_ = CurrentChoices();
    const std::string tab = TabKey();
    // PlanImport knows nothing of the row choices, so they are laid over each fresh plan here.
    for (std::size_t i = 0; i < plan.cards.size(); ++i) {
        ApplyRowChoice(plan.cards[i], rows_[i], tab);
    }
    // ShowCounts reads the plan back from the model, so the model must have it first.
    preview_->SetPlan(std::move(plan));
    ShowCounts();
}

// Reads back the enum value that the constructor stored as each entry's data, so the result does
// not depend on the order of the entries.
std::array<CardField, 4> VCardImportDialog::FieldKinds() const {
    std::array<CardField, 4> fields{};
    for (int i = 0; i < 4; ++i) {
        fields[i] = static_cast<CardField>(FieldChoices[i]->currentData().toInt());
    }
    return fields;
}

// The one tab for all cards; empty when each goes to its own.
std::string VCardImportDialog::TabKey() const {
    return TabChoice->currentData().toByteArray().toStdString();
}

// Boxes are remembered by index, not by key. That holds because their entries do not change after
// the constructor.
VCardImportDialog::Choices VCardImportDialog::CurrentChoices() const {
    Choices choices{{},
                    TabChoice->currentIndex(),
                    UnknownChoice->currentIndex(),
                    Substitute->isChecked(),
                    rows_};
    for (int i = 0; i < 4; ++i) {
        choices.fields[i] = FieldChoices[i]->currentIndex();
    }
    return choices;
}

// The inverse of CurrentChoices. The blockers keep the boxes silent: without them each restored
// value would call Replan from within its own error handling, and the tab box would also clear the
// row keys.
void VCardImportDialog::ShowChoices(const Choices& choices) {
    for (int i = 0; i < 4; ++i) {
        const QSignalBlocker quiet(FieldChoices[i]);
        FieldChoices[i]->setCurrentIndex(choices.fields[i]);
    }
    const QSignalBlocker quietTab(TabChoice);
    TabChoice->setCurrentIndex(choices.tab);
    const QSignalBlocker quietUnknown(UnknownChoice);
    UnknownChoice->setCurrentIndex(choices.unknown);
    const QSignalBlocker quietSubstitute(Substitute);
    Substitute->setChecked(choices.substitute);
    rows_ = choices.rows;
}

// The one tab for all first, then what the user chose for the row.
void VCardImportDialog::ApplyRowChoice(ImportCard& card, const RowChoice& row,
                                       const std::string& tab) const {
    card.chosen = row.chosen;
    // The tick above applies to a card of any outcome, but a reading or tab is given only to a
    // card that will be added.
    if (card.outcome != CardOutcome::New) {
        return;
    }
    // The reading must come before the tab, because the key follows it and would otherwise replace
    // the tab the user chose.
    if (row.reading) {
        SetReading(card, *row.reading, header_);
    }
    // The row's own key wins over the common tab. With a common tab "7" and a row key "3" the card
    // goes under "3"; with neither it keeps the key it has.
    if (row.key) {
        FileUnder(card, *row.key);
    } else if (!tab.empty()) {
        FileUnder(card, tab);
    }
}

VCardImportDialog::Held VCardImportDialog::Release() {
    Held held{preview_->TakePlan(), std::move(cards_), std::move(fileLines_)};
    // A moved-from container is valid but its content is unspecified; clear makes both surely
    // empty.
    cards_.clear();
    fileLines_.clear();
    return held;
}

std::vector<std::pair<std::string, std::string>> VCardImportDialog::TypedReadings() const {
    std::vector<std::pair<std::string, std::string>> typed;
    const ImportPlan& plan = Plan();
    for (std::size_t i = 0; i < plan.cards.size(); ++i) {
        const ImportCard& card = plan.cards[i];
        const std::optional<std::string>& reading = rows_[i].reading;
        // An emptied reading is a choice too, but there is nothing in it to report. Rows left out,
        // and cards that are not new, are passed over as well.
        if (reading && !reading->empty() && card.chosen && card.outcome == CardOutcome::New) {
            typed.emplace_back(GetField(card.line, 2), *reading);
        }
    }
    return typed;
}

void VCardImportDialog::SetRowReading(int row, const QString& reading) {
    RowChoice& choice = rows_.at(static_cast<std::size_t>(row));
    // Blanks alone leave an empty string, which still counts as a choice and replaces the card's
    // reading. Only an unset optional leaves the card's own reading in place.
    choice.reading = reading.trimmed().toStdString();
    // An earlier tab choice would hide the key of the new reading. So a reading typed after a tab
    // discards the tab, while a tab chosen after a reading keeps both.
    choice.key.reset();
    RowChanged(row);
}

void VCardImportDialog::SetRowKey(int row, const std::string& key) {
    // A row outside the list makes at() throw before anything has changed; a negative one becomes
    // a huge index and throws as well.
    rows_.at(static_cast<std::size_t>(row)).key = key;
    RowChanged(row);
}

void VCardImportDialog::SetRowChosen(int row, bool chosen) {
    rows_.at(static_cast<std::size_t>(row)).chosen = chosen;
    RowChanged(row);
}

// A row's choice changes its card alone, and no other card's outcome: a new card is made again
// as the plan made it, with the row's choices on it, and only its row shows anew. The choices
// the plan was made with take the row's, so that a later plan the user cancels keeps them.
void VCardImportDialog::RowChanged(int row) {
    const auto i = static_cast<std::size_t>(row);
    // Needs planned_ to hold a value, which it does from the constructor on.
    planned_->rows.at(i) = rows_[i];
    preview_->ChangeCard(row, [&](ImportCard& card) {
        // Starting from the vCard again removes what earlier choices did to the card, such as a
        // key the row no longer has. A card with another outcome keeps its planned content, and
        // only its tick changes.
        if (card.outcome == CardOutcome::New) {
            card = ImportedCard(cards_[i], header_, FieldKinds(), UnknownKey(),
                                Substitute->isChecked(), &ProgramReadings());
        }
        ApplyRowChoice(card, rows_[i], TabKey());
    });
    ShowCounts();
}

void VCardImportDialog::ShowCounts() {
    std::size_t added = 0;
    std::size_t updated = 0;
    std::size_t unknown = 0;
    const ImportPlan& plan = Plan();
    // Only ticked cards count as added or updated. unknown is a part of added, not a further
    // group: three ticked new cards, one of them without a key from its reading, give added 3 and
    // unknown 1.
    for (const ImportCard& card : plan.cards) {
        if (!card.chosen) {
            continue;
        }
        added += card.outcome == CardOutcome::New ? 1 : 0;
        updated += card.outcome == CardOutcome::Update ? 1 : 0;
        unknown += card.outcome == CardOutcome::New && !card.record.keyFromReading ? 1 : 0;
    }
    // arg() fills the lowest-numbered marker left, so the calls follow the numbers and not the
    // places in the sentence: the nameless count comes last although %8 stands before %6.
    Counts->setText(QStringLiteral("%1 件のうち 追加 %2 件、更新 %3 件、重複 %4 件、Shift-JIS にない"
                                   "文字のため読み込まない %5 件、名前のない %8 件。"
                                   "読みの分からない %6 件はキー「%7」に入ります。")
                        .arg(plan.cards.size())
                        .arg(added)
                        .arg(updated)
                        .arg(plan.Count(CardOutcome::Duplicate))
                        .arg(plan.Count(CardOutcome::Unstorable))
                        .arg(unknown)
                        .arg(KeyName(header_, UnknownKey()))
                        .arg(plan.Count(CardOutcome::Nameless)));
    // With nothing to add or update, as when every card is a duplicate or unticked, there is no
    // import to confirm. Each later change of a row or plan decides this anew.
    Buttons->button(QDialogButtonBox::Ok)->setEnabled(added + updated > 0);
}

int ShowVCardImportModal(VCardImportDialog& dialog) { return ShowAnsweredModal(dialog, Answer()); }

// The function stays in force for every later dialog until another call replaces it.
void SetVCardImportAnswer(std::function<void(VCardImportDialog& dialog)> answer) {
    Answer() = std::move(answer);
}

}  // namespace kanadex
