#pragma once

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <array>
#include <string>

namespace kanadex {

class TMailAndHP;

// What the dialog chose while it is open; OK copies it into the settings. CP932 paths.
extern std::array<std::string, 4> NewDataFiles;
extern std::string NewEditorPath;

// The settings dialog: the data sets, the external editor and the about area.
//
// It changes the settings variables on OK only, and in memory only.
class TForm2 : public QDialog {
    Q_OBJECT

public:
    explicit TForm2(QWidget* parent = nullptr);

    void FormCreate();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Button5Click();
    void Button6Click();
    void Label8Click();
    void Label9Click();
    // Links one of the data sets, as the dialog holds them now, with an address book.
    void AddressBookClick();

    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* Label5;
    QLineEdit* Edit1;
    QLineEdit* Edit2;
    QLineEdit* Edit3;
    QLineEdit* Edit4;
    QLabel* Panel1;
    QLabel* Panel2;
    QLabel* Panel3;
    QLabel* Panel4;
    QLabel* Panel5;
    QPushButton* Button1;
    QPushButton* Button2;
    QPushButton* Button3;
    QPushButton* Button4;
    QPushButton* Button5;
    QLabel* Label6;
    QLabel* Label7;
    QLabel* Label8;
    QLabel* Label9;
    QLabel* Label11;
    QLabel* ReadingsLabel;  // whether names are read, and which package reads them
    QPushButton* AddressBookButton;
    QPushButton* Button6;
    QPushButton* Button7;
    TMailAndHP* MailAndHP1;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void WireEvents();
    void ChooseDataFile(int number);
    std::array<QLineEdit*, 4> Edits() const;
    std::array<QLabel*, 4> DataPanels() const;

    // The names as they were shown, so that an untouched name keeps its bytes.
    std::array<std::string, 4> shownNames_;
};

}  // namespace kanadex
