#include "contacts/vcard_import_dialog.h"

#include "readings/name_readings.h"
#include "ui/answered_modal.h"
#include "ui/cp932_text.h"
#include "ui/fit_screen.h"
#include "ui/error_box.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace kanadex {
namespace {

// The kinds a detail field can take, in the order the choices list them.
constexpr std::array kKinds = {CardField::Voice, CardField::Fax, CardField::Mail, CardField::Cell,
                               CardField::None};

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

QString Outcome(const ImportCard& card) {
    switch (card.outcome) {
        case CardOutcome::New:
            if (!card.unstorable.empty()) {
                return QStringLiteral("追加 (〓: %1)")
                    .arg(QString::fromStdString(CharactersText(card.unstorable)));
            }
            return card.record.keyFromReading ? QStringLiteral("追加")
                                              : QStringLiteral("追加 (読みなし)");
        case CardOutcome::Duplicate:
            return QStringLiteral("重複");
        case CardOutcome::Unstorable:
            return QStringLiteral("読み込まない (Shift-JIS にない文字: %1)")
                .arg(QString::fromStdString(CharactersText(card.unstorable)));
        case CardOutcome::Nameless:
            return QStringLiteral("読み込まない (名前なし)");
    }
    return {};
}

std::function<void(VCardImportDialog&)>& Answer() {
    static std::function<void(VCardImportDialog&)> answer;
    return answer;
}

}  // namespace

VCardImportDialog::VCardImportDialog(std::vector<VCard> cards, ContactsHeader header,
                                     LineList fileLines, QWidget* parent)
    : QDialog(parent),
      cards_(std::move(cards)),
      header_(std::move(header)),
      fileLines_(std::move(fileLines)) {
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
        FieldChoices[i]->setCurrentIndex(
            static_cast<int>(std::find(kKinds.begin(), kKinds.end(), header_.fields[i]) -
                             kKinds.begin()));
        fields->addWidget(caption, 0, 1 + 2 * i);
        fields->addWidget(FieldChoices[i], 0, 2 + 2 * i);
    }
    layout->addLayout(fields);

    Substitute = new QCheckBox(QStringLiteral("Shift-JIS にない文字を「〓」にして読み込む"), this);
    layout->addWidget(Substitute);

    Preview = new QTableWidget(this);
    Preview->setColumnCount(8);
    QStringList headings = {QStringLiteral("名前"), QStringLiteral("読み"), QStringLiteral("キー")};
    for (const std::string& caption : header_.captions) {
        headings << ShownText(caption);
    }
    headings << QStringLiteral("結果");
    Preview->setHorizontalHeaderLabels(headings);
    Preview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Preview->setSelectionBehavior(QAbstractItemView::SelectRows);
    Preview->verticalHeader()->hide();
    Preview->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(Preview, 1);

    Counts = new QLabel(this);
    layout->addWidget(Counts);
    Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    Buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("ｷｬﾝｾﾙ"));
    layout->addWidget(Buttons);
    resize(960, 480);
    FitToScreen(*this);

    for (QComboBox* choice : FieldChoices) {
        connect(choice, &QComboBox::currentIndexChanged, this,
                [this] { Guarded([this] { Replan(); }); });
    }
    connect(Substitute, &QCheckBox::toggled, this, [this] { Guarded([this] { Replan(); }); });
    connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    Replan();
    Preview->resizeColumnsToContents();
}

void VCardImportDialog::Replan() {
    std::array<CardField, 4> fields{};
    for (int i = 0; i < 4; ++i) {
        fields[i] = static_cast<CardField>(FieldChoices[i]->currentData().toInt());
    }
    plan_ = PlanImport(cards_, header_, fields, kDefaultUnknownKey, Substitute->isChecked(),
                       fileLines_, &ProgramReadings());
    ShowPlan();
}

void VCardImportDialog::ShowPlan() {
    Preview->setRowCount(static_cast<int>(plan_.cards.size()));
    for (int row = 0; row < Preview->rowCount(); ++row) {
        const ImportCard& card = plan_.cards[static_cast<std::size_t>(row)];
        const ContactRecord& r = card.record;
        const QStringList texts = {QString::fromStdString(r.name),
                                   QString::fromStdString(r.reading),
                                   ShownText(r.key),
                                   QString::fromStdString(r.details[0]),
                                   QString::fromStdString(r.details[1]),
                                   QString::fromStdString(r.details[2]),
                                   QString::fromStdString(r.details[3]),
                                   Outcome(card)};
        for (int column = 0; column < texts.size(); ++column) {
            Preview->setItem(row, column, new QTableWidgetItem(texts[column]));
        }
        // A guessed reading shows greyed, as a guess, with what it is in its tooltip.
        if (r.readingGuessed) {
            QTableWidgetItem* reading = Preview->item(row, 1);
            reading->setForeground(Preview->palette().color(QPalette::PlaceholderText));
            reading->setToolTip(QStringLiteral("推測した読み"));
        }
    }
    const std::size_t added = plan_.Count(CardOutcome::New);
    Counts->setText(QStringLiteral("%1 件のうち 追加 %2 件、重複 %3 件、Shift-JIS にない文字のため"
                                   "読み込まない %4 件、名前のない %7 件。"
                                   "読みの分からない %5 件はキー「%6」に入ります。")
                        .arg(plan_.cards.size())
                        .arg(added)
                        .arg(plan_.Count(CardOutcome::Duplicate))
                        .arg(plan_.Count(CardOutcome::Unstorable))
                        .arg(plan_.UnknownKeys())
                        .arg(ShownText(kDefaultUnknownKey))
                        .arg(plan_.Count(CardOutcome::Nameless)));
    Buttons->button(QDialogButtonBox::Ok)->setEnabled(added > 0);
}

int ShowVCardImportModal(VCardImportDialog& dialog) { return ShowAnsweredModal(dialog, Answer()); }

void SetVCardImportAnswer(std::function<void(VCardImportDialog& dialog)> answer) {
    Answer() = std::move(answer);
}

}  // namespace kanadex
