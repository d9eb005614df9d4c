#include "search/search_dialog.h"

#include "readings/name_readings.h"
#include "ui/answered_modal.h"
#include "ui/cp932_text.h"
#include "ui/design_scale.h"
#include "ui/error_box.h"
#include "ui/window_look.h"

#include <QHeaderView>
#include <QKeyEvent>

#include <utility>

namespace kanadex {

namespace {

enum Column { kNameColumn, kPageColumn, kFieldColumn, kColumns };

// A piece takes a few milliseconds, so keys typed meanwhile are taken between two pieces. The
// first is smaller and is folded at the first key, or right after the dialog shows when no key
// comes first: the dialog opens before any name is read (reading names opens the dictionary),
// and a file of a few hundred records is searched whole from the first key on.
constexpr std::size_t kFirstPieceLines = 1024;
constexpr std::size_t kPieceLines = 8192;

std::function<void(SearchDialog&)>& Answer() {
    static std::function<void(SearchDialog&)> answer;
    return answer;
}

bool IsEnter(const QKeyEvent& key) {
    return key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
}

// The results follow the query while the keyboard stays in the query field: the table tells a
// screen reader its current cell only while it has the focus itself, or the reader would leave
// the field and read the table at every key.
class ResultsTable : public QTableView {
public:
    using QTableView::QTableView;

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override {
        if (hasFocus()) {
            QTableView::currentChanged(current, previous);
        } else {
            QAbstractItemView::currentChanged(current, previous);
        }
    }
};

}  // namespace

SearchResults::SearchResults(const RecordSearch& search, const SearchCaptions& captions,
                             QObject* parent)
    : QAbstractTableModel(parent), search_(search), captions_(captions) {}

void SearchResults::setHits(std::vector<SearchHit> hits) {
    beginResetModel();
    hits_ = std::move(hits);
    endResetModel();
}

void SearchResults::appendHits(const std::vector<SearchHit>& hits) {
    if (hits.empty()) {
        return;
    }
    const int first = rowCount();
    beginInsertRows({}, first, first + static_cast<int>(hits.size()) - 1);
    hits_.insert(hits_.end(), hits.begin(), hits.end());
    endInsertRows();
}

int SearchResults::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(hits_.size());
}

int SearchResults::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumns;
}

QVariant SearchResults::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) {
        return {};
    }
    const SearchHit& hit = hits_[static_cast<std::size_t>(index.row())];
    // A reading that matched is longer than its column: it shows whole in the tooltip.
    if (role == Qt::ToolTipRole && index.column() == kFieldColumn &&
        hit.field == SearchField::kReading) {
        return FieldText(hit);
    }
    if (role != Qt::DisplayRole) {
        return {};
    }
    switch (index.column()) {
        case kNameColumn:
            return ShownText(search_.Name(hit.record));
        case kPageColumn: {
            const auto page = captions_.pages.find(search_.Key(hit.record));
            return page != captions_.pages.end() ? page->second : QString();
        }
        default:
            return FieldText(hit);
    }
}

// A hit by the name's reading shows the reading that matched.
QString SearchResults::FieldText(const SearchHit& hit) const {
    const QString& caption = captions_.fields[static_cast<std::size_t>(hit.field)];
    if (hit.field != SearchField::kReading || search_.readings() == nullptr) {
        return caption;
    }
    const std::optional<NameReading>& reading = search_.readings()->Of(search_.Name(hit.record));
    return reading ? caption + u'（' + QString::fromStdString(reading->text) + u'）' : caption;
}

QVariant SearchResults::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return {};
    }
    static const std::array<QString, kColumns> kHeaders = {
        QStringLiteral("名前"), QStringLiteral("ページ"), QStringLiteral("項目")};
    return kHeaders.at(static_cast<std::size_t>(section));
}

SearchDialog::SearchDialog(DataFileSearch& search, const SearchCaptions& captions,
                           QWidget* parent)
    : QDialog(parent), search_(search) {
    setFont(WindowFont());
    setFixedSize(Scaled(QSize(300, 240)));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("検索"));

    Query = new QLineEdit(this);
    Query->setGeometry(Scaled(QRect(8, 8, 284, 20)));
    Query->setClearButtonEnabled(true);
    Query->setAccessibleName(windowTitle());
    Query->installEventFilter(this);

    results_ = new SearchResults(search.records(), captions, this);
    // A table rather than a tree: a tree lays out every row when one is made current, which for
    // a query that most of a million records hold cost more than the search. The table's rows
    // are of one fixed height, and only those on show are laid out and painted.
    Results = new ResultsTable(this);
    Results->setGeometry(Scaled(QRect(8, 34, 284, 180)));
    Results->setModel(results_);
    Results->setShowGrid(false);
    Results->setWordWrap(false);
    Results->verticalHeader()->hide();
    Results->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    Results->verticalHeader()->setMinimumSectionSize(1);
    Results->verticalHeader()->setDefaultSectionSize(Results->fontMetrics().height() + 2);
    Results->horizontalHeader()->setHighlightSections(false);
    Results->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    Results->setTabKeyNavigation(false);
    Results->setSelectionBehavior(QAbstractItemView::SelectRows);
    Results->setSelectionMode(QAbstractItemView::SingleSelection);
    Results->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Results->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Results->horizontalHeader()->setStretchLastSection(true);
    Results->setColumnWidth(kNameColumn, Scaled(130));
    Results->setColumnWidth(kPageColumn, Scaled(60));
    Results->installEventFilter(this);

    Count = new QLabel(this);
    Count->setGeometry(Scaled(QRect(8, 218, 284, 16)));

    // An input method's text in composition is no part of the field's text: only what is
    // committed searches.
    connect(Query, &QLineEdit::textChanged, this, [this] { QueryChange(); });
    connect(Results, &QTableView::doubleClicked, this,
            [this](const QModelIndex& index) { Choose(index); });
    if (!search_.Folded()) {
        folding_ = new QTimer(this);
        connect(folding_, &QTimer::timeout, this, [this] {
            const std::size_t lines = firstPieceFolded_ ? kPieceLines : kFirstPieceLines;
            if (!Guarded([this, lines] { FoldPiece(lines); }) || search_.Folded()) {
                folding_->stop();
            }
        });
        folding_->start(0);
    }
    ShowCount();
    Query->setFocus();
}

// A file written while it was read is read again from its start, and the list starts afresh.
void SearchDialog::FoldPiece(std::size_t lines) {
    firstPieceFolded_ = true;
    const std::size_t first = search_.records().size();
    if (!search_.FoldMore(lines)) {
        QueryChange();
        return;
    }
    const QString query = Query->text();
    const bool wasEmpty = results_->rowCount() == 0;
    results_->appendHits(search_.records().Find(
        std::u16string_view(reinterpret_cast<const char16_t*>(query.utf16()), query.size()),
        first));
    if (wasEmpty && results_->rowCount() > 0) {
        Results->setCurrentIndex(results_->index(0, 0));
    }
    ShowCount();
}

void SearchDialog::QueryChange() {
    if (!firstPieceFolded_ && !search_.Folded()) {
        FoldPiece(kFirstPieceLines);
        return;
    }
    const QString query = Query->text();
    results_->setHits(search_.records().Find(
        std::u16string_view(reinterpret_cast<const char16_t*>(query.utf16()), query.size())));
    if (results_->rowCount() > 0) {
        Results->setCurrentIndex(results_->index(0, 0));
    }
    ShowCount();
}

void SearchDialog::ShowCount() {
    if (Query->text().trimmed().isEmpty()) {
        Count->clear();
    } else if (search_.Folded()) {
        Count->setText(QStringLiteral("%1 件").arg(results_->rowCount()));
    } else {
        Count->setText(QStringLiteral("%1 件（検索中）").arg(results_->rowCount()));
    }
    // The field that has the focus describes itself by the count, so that a screen reader says
    // the count as it changes.
    if (Query->accessibleDescription() != Count->text()) {
        Query->setAccessibleDescription(Count->text());
    }
}

void SearchDialog::Choose(const QModelIndex& index) {
    if (!index.isValid()) {
        return;
    }
    chosen_ = results_->hits()[static_cast<std::size_t>(index.row())];
    accept();
}

// The arrow keys move through the results while the query keeps the focus, and Enter in either
// chooses the result that is current.
bool SearchDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) {
        return QDialog::eventFilter(watched, event);
    }
    auto* key = static_cast<QKeyEvent*>(event);
    if (IsEnter(*key)) {
        Choose(Results->currentIndex());
        return true;
    }
    const bool moves = key->key() == Qt::Key_Up || key->key() == Qt::Key_Down ||
                       key->key() == Qt::Key_PageUp || key->key() == Qt::Key_PageDown;
    if (watched == Query && moves) {
        QKeyEvent copy(key->type(), key->key(), key->modifiers());
        QCoreApplication::sendEvent(Results, &copy);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

int ShowSearchModal(SearchDialog& dialog) { return ShowAnsweredModal(dialog, Answer()); }

void SetSearchAnswer(std::function<void(SearchDialog& dialog)> answer) {
    Answer() = std::move(answer);
}

}  // namespace kanadex
