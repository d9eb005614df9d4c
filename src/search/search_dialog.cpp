#include "search/search_dialog.h"

#include "records/record_line.h"
#include "ui/answered_modal.h"
#include "ui/cp932_text.h"
#include "ui/window_look.h"

#include <QHeaderView>
#include <QKeyEvent>

#include <utility>

namespace kanadex {

namespace {

enum Column { kNameColumn, kPageColumn, kFieldColumn, kColumns };

std::function<void(SearchDialog&)>& Answer() {
    static std::function<void(SearchDialog&)> answer;
    return answer;
}

bool IsEnter(const QKeyEvent& key) {
    return key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
}

}  // namespace

SearchResults::SearchResults(const RecordSearch& search, const SearchCaptions& captions,
                             QObject* parent)
    : QAbstractTableModel(parent), search_(search), captions_(captions) {}

void SearchResults::setHits(std::vector<SearchHit> hits) {
    beginResetModel();
    hits_ = std::move(hits);
    endResetModel();
}

int SearchResults::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(hits_.size());
}

int SearchResults::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumns;
}

QVariant SearchResults::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid()) {
        return {};
    }
    const SearchHit& hit = hits_[static_cast<std::size_t>(index.row())];
    const std::string_view line = search_.Line(hit.record);
    switch (index.column()) {
        case kNameColumn:
            return ShownText(GetField(line, 2));
        case kPageColumn: {
            const auto page = captions_.pages.find(GetField(line, 1));
            return page != captions_.pages.end() ? page->second : QString();
        }
        default:
            return captions_.fields[static_cast<std::size_t>(hit.field)];
    }
}

QVariant SearchResults::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return {};
    }
    static const std::array<QString, kColumns> kHeaders = {
        QStringLiteral("名前"), QStringLiteral("ページ"), QStringLiteral("項目")};
    return kHeaders.at(static_cast<std::size_t>(section));
}

SearchDialog::SearchDialog(const RecordSearch& search, const SearchCaptions& captions,
                           QWidget* parent)
    : QDialog(parent), search_(search) {
    setFont(WindowFont());
    setFixedSize(300, 240);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("検索"));

    Query = new QLineEdit(this);
    Query->setGeometry(8, 8, 284, 20);
    Query->setClearButtonEnabled(true);
    Query->setAccessibleName(windowTitle());
    Query->installEventFilter(this);

    results_ = new SearchResults(search, captions, this);
    Results = new QTreeView(this);
    Results->setGeometry(8, 34, 284, 180);
    Results->setModel(results_);
    Results->setRootIsDecorated(false);
    Results->setUniformRowHeights(true);
    Results->setAllColumnsShowFocus(true);
    Results->setSelectionMode(QAbstractItemView::SingleSelection);
    Results->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Results->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Results->header()->setStretchLastSection(true);
    Results->setColumnWidth(kNameColumn, 130);
    Results->setColumnWidth(kPageColumn, 60);
    Results->installEventFilter(this);

    Count = new QLabel(this);
    Count->setGeometry(8, 218, 284, 16);

    // An input method's text in composition is no part of the field's text: only what is
    // committed searches.
    connect(Query, &QLineEdit::textChanged, this, [this] { QueryChange(); });
    connect(Results, &QTreeView::doubleClicked, this,
            [this](const QModelIndex& index) { Choose(index); });
    QueryChange();
    Query->setFocus();
}

void SearchDialog::QueryChange() {
    const QString query = Query->text();
    results_->setHits(search_.Find(
        std::u16string_view(reinterpret_cast<const char16_t*>(query.utf16()), query.size())));
    if (results_->rowCount() > 0) {
        Results->setCurrentIndex(results_->index(0, 0));
    }
    Count->setText(query.trimmed().isEmpty() ? QString()
                                             : QStringLiteral("%1 件").arg(results_->rowCount()));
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
