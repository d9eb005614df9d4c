#pragma once

#include "contacts_core/contact_fields.h"
#include "contacts_core/vcard_import.h"

#include <QAbstractTableModel>
#include <QColor>

#include <functional>
#include <string>

namespace kanadex {

// A key as its tab shows it: a kana, or a tab's number with its caption.
QString KeyName(const ContactsHeader& header, const std::string& key);

// The import's plan as the preview's rows: per card its name, reading, key, the four detail
// fields and what becomes of it. A cell's text is made when the view asks for it, so a plan of
// 50,000 cards costs what the view paints, not an object per cell.
//
// A new card or an update has a check box (whether it comes in); a new card's reading and key
// can be edited. The model changes no card on its own: a tick or a typed reading is handed on
// (Ticked, ReadingTyped), and whoever decides what that means changes the card with ChangeCard.
class ImportPreviewModel : public QAbstractTableModel {
    Q_OBJECT

public:
    static constexpr int kReadingColumn = 1;
    static constexpr int kKeyColumn = 2;
    static constexpr int kOutcomeColumn = 7;

    // guessed: the colour of a reading that is a guess.
    ImportPreviewModel(ContactsHeader header, QColor guessed, QObject* parent = nullptr);

    const ImportPlan& Plan() const { return plan_; }
    // A plan made anew: every row shows anew.
    void SetPlan(ImportPlan plan);
    // The plan, taken away: the model is empty after.
    ImportPlan TakePlan();
    // One card changed where it stands: its row alone shows anew.
    void ChangeCard(int row, const std::function<void(ImportCard&)>& change);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

signals:
    void Ticked(int row, bool chosen);
    void ReadingTyped(int row, const QString& reading);

private:
    QString Text(const ImportCard& card, int column) const;

    ContactsHeader header_;
    QColor guessed_;
    ImportPlan plan_;
};

}  // namespace kanadex
