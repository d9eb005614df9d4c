#pragma once

#include "records/data_file_search.h"
#include "records/record_search.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QString>
#include <QTableView>
#include <QTimer>

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kanadex {

// How a hit is named in the list: the caption of each page key, and of each field.
struct SearchCaptions {
    std::map<std::string, QString, std::less<>> pages;  // key (CP932) to what the page is called
    std::array<QString, 7> fields;                      // in the order of SearchField
};

// The hits of the query as rows: name, page, field. Only the rows on show are decoded, so a
// query that finds most of a large file costs no more than the search itself.
class SearchResults : public QAbstractTableModel {
public:
    SearchResults(const RecordSearch& search, const SearchCaptions& captions, QObject* parent);
    void setHits(std::vector<SearchHit> hits);
    void appendHits(const std::vector<SearchHit>& hits);
    const std::vector<SearchHit>& hits() const { return hits_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QString FieldText(const SearchHit& hit) const;

    const RecordSearch& search_;
    const SearchCaptions& captions_;
    std::vector<SearchHit> hits_;
};

// The search dialog: the records that hold the query, found again at every key.
//
// Enter or a double click chooses a record and closes the dialog; Esc closes it without a
// choice. Records are folded a piece at a time while the dialog is open, so that a large file
// never keeps the window from taking keys.
class SearchDialog : public QDialog {
    Q_OBJECT

public:
    // search and captions must outlive the dialog.
    SearchDialog(DataFileSearch& search, const SearchCaptions& captions,
                 QWidget* parent = nullptr);

    // The record chosen when the dialog was accepted.
    std::optional<SearchHit> Chosen() const { return chosen_; }
    // Whether every record is searched.
    bool Complete() const { return search_.Folded(); }

    QLineEdit* Query = nullptr;
    QTableView* Results = nullptr;
    QLabel* Count = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void QueryChange();
    void FoldPiece(std::size_t lines);
    void ShowCount();
    void Choose(const QModelIndex& index);

    DataFileSearch& search_;
    QTimer* folding_ = nullptr;
    bool firstPieceFolded_ = false;
    SearchResults* results_ = nullptr;
    std::optional<SearchHit> chosen_;
};

// Shows the dialog modally and returns its result once it has closed. Tests take the person's
// place through SetSearchAnswer, as for the edit dialog; an empty answer restores the real loop.
int ShowSearchModal(SearchDialog& dialog);
void SetSearchAnswer(std::function<void(SearchDialog& dialog)> answer);

}  // namespace kanadex
