/*
 * Shows an import plan as an eight-column table: name, reading, key, four details and outcome.
 * data() makes each cell's text on request from the card in plan_, and flags() decides from the
 * card's outcome which cells can be ticked or edited. setData() changes no card; it emits a
 * signal, and the row shows anew once the receiver calls ChangeCard. Setting or taking the plan
 * resets the model, since the rows may be entirely different.
 */
#include "contacts/import_preview_model.h"

#include "records/record_line.h"
#include "ui/cp932_text.h"

#include <QStringList>

#include <utility>

namespace kanadex {
namespace {

// Columns run 0 to 7, so this must be one more than kOutcomeColumn; detail columns 3 to 6 map to
// indexes 0 to 3.
constexpr int kColumns = 8;

// What changed in an update, field by field: "電話 000-1 → 000-2".
QString Changes(const ImportCard& card, const ContactsHeader& header) {
    // Field 2 is the name, 3 to 6 take captions 0 to 3 and 7 is the memo, so a changed field 4 is
    // labelled with captions[1]. A line that differs only in other fields gives the prefix alone.
    QStringList changes;
    for (int field = 2; field <= 7; ++field) {
        const std::string_view before = GetFieldView(card.before, field);
        const std::string_view after = GetFieldView(card.line, field);
        if (before != after) {
            const QString name = field == 2   ? QStringLiteral("名前")
                                 : field == 7 ? QStringLiteral("メモ")
                                              : ShownText(header.captions[field - 3]);
            changes << QStringLiteral("%1 %2 → %3")
                           .arg(name, ShownText(before).replace(QStringLiteral("<BR>"), " "),
                                ShownText(after).replace(QStringLiteral("<BR>"), " "));
        }
    }
    return QStringLiteral("更新: ") + changes.join(QStringLiteral("、"));
}

QString Outcome(const ImportCard& card, const ContactsHeader& header) {
    switch (card.outcome) {
        case CardOutcome::New:
            // Unstorable characters come before the note on a missing reading: a card with both
            // shows just the characters.
            if (!card.unstorable.empty()) {
                return QStringLiteral("追加 (〓: %1)")
                    .arg(QString::fromStdString(CharactersText(card.unstorable)));
            }
            return card.record.keyFromReading ? QStringLiteral("追加")
                                              : QStringLiteral("追加 (読みなし)");
        case CardOutcome::Update:
            return Changes(card, header);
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

// data() and flags() both ask this, so that a box is drawn exactly where it can be ticked.
bool Importable(const ImportCard& card) {
    return card.outcome == CardOutcome::New || card.outcome == CardOutcome::Update;
}

}  // namespace

QString KeyName(const ContactsHeader& header, const std::string& key) {
    const std::string caption = header.TabCaption(key);
    return caption.empty() ? ShownText(key) : ShownText(key) + " " + ShownText(caption);
}

ImportPreviewModel::ImportPreviewModel(ContactsHeader header, QColor guessed, QObject* parent)
    : QAbstractTableModel(parent), header_(std::move(header)), guessed_(guessed) {}

void ImportPreviewModel::SetPlan(ImportPlan plan) {
    beginResetModel();
    plan_ = std::move(plan);
    endResetModel();
}

ImportPlan ImportPreviewModel::TakePlan() {
    beginResetModel();
    ImportPlan plan = std::move(plan_);
    // A moved-from plan may still hold cards; assigning an empty one makes rowCount() 0.
    plan_ = {};
    endResetModel();
    return plan;
}

void ImportPreviewModel::ChangeCard(int row, const std::function<void(ImportCard&)>& change) {
    // at() throws for a row outside the plan, a negative one included, since the cast makes it
    // huge; no signal goes out then.
    change(plan_.cards.at(static_cast<std::size_t>(row)));
    // Sent after the change, for the view to read the new values; the whole row is named, as a
    // change may touch more than one cell.
    emit dataChanged(index(row, 0), index(row, kColumns - 1));
}

// A valid parent is a cell, and cells in a table have no children.
int ImportPreviewModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(plan_.cards.size());
}

int ImportPreviewModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumns;
}

QString ImportPreviewModel::Text(const ImportCard& card, int column) const {
    const ContactRecord& r = card.record;
    switch (column) {
        case 0: return QString::fromStdString(r.name);
        case kReadingColumn: return QString::fromStdString(r.reading);
        case kKeyColumn: return KeyName(header_, r.key);
        case kOutcomeColumn: return Outcome(card, header_);
        default: return QString::fromStdString(r.details[static_cast<std::size_t>(column - 3)]);
    }
}

QVariant ImportPreviewModel::data(const QModelIndex& index, int role) const {
    // Turns away invalid indexes, out-of-range ones and those of another model, so the card lookup
    // below stays in range.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid)) {
        return {};
    }
    const ImportCard& card = plan_.cards[static_cast<std::size_t>(index.row())];
    const int column = index.column();
    switch (role) {
        case Qt::DisplayRole:
        // EditRole gives the same text as the display, which lets setData() compare an editor's
        // value with what the cell shows.
        case Qt::EditRole:
            return Text(card, column);
        case Qt::CheckStateRole:
            // Other cells give no value for this role, and a view then draws no check box.
            if (column == 0 && Importable(card)) {
                return static_cast<int>(card.chosen ? Qt::Checked : Qt::Unchecked);
            }
            break;
        // A guessed reading shows greyed, as a guess, with what it is in its tooltip.
        case Qt::ForegroundRole:
            if (column == kReadingColumn && card.record.readingGuessed) {
                return guessed_;
            }
            break;
        case Qt::ToolTipRole:
            if (column == kReadingColumn && card.record.readingGuessed) {
                return QStringLiteral("推測した読み");
            }
            break;
        default:
            break;
    }
    return {};
}

QVariant ImportPreviewModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    switch (section) {
        case 0: return QStringLiteral("名前");
        case kReadingColumn: return QStringLiteral("読み");
        case kKeyColumn: return QStringLiteral("キー");
        case kOutcomeColumn: return QStringLiteral("結果");
        default: return ShownText(header_.captions[static_cast<std::size_t>(section - 3)]);
    }
}

Qt::ItemFlags ImportPreviewModel::flags(const QModelIndex& index) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid)) {
        return Qt::NoItemFlags;
    }
    const ImportCard& card = plan_.cards[static_cast<std::size_t>(index.row())];
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == 0 && Importable(card)) {
        flags |= Qt::ItemIsUserCheckable;
    }
    // An update can be ticked, but its reading and key stay fixed; only a new card opens them.
    if ((index.column() == kReadingColumn || index.column() == kKeyColumn) &&
        card.outcome == CardOutcome::New) {
        flags |= Qt::ItemIsEditable;
    }
    return flags;
}

// What the cell holds already is no change: a reading confirmed as it stands keeps the row's
// key, as a tick on a ticked row keeps it.
bool ImportPreviewModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // An invalid index has no flags and stops here too.
    if (!(flags(index) & (Qt::ItemIsUserCheckable | Qt::ItemIsEditable)) ||
        data(index, role) == value) {
        return false;
    }
    if (index.column() == 0 && role == Qt::CheckStateRole) {
        emit Ticked(index.row(), value.toInt() == Qt::Checked);
        return true;
    }
    if (index.column() == kReadingColumn && role == Qt::EditRole) {
        emit ReadingTyped(index.row(), value.toString());
        return true;
    }
    return false;
}

}  // namespace kanadex
