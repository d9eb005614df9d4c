#include "options/tform2.h"

#include "options/about.h"
#include "options/link_label.h"
#include "options/mail_hp.h"
#include "platform/code_page.h"
#include "ui/cp932_text.h"
#include "ui/design_scale.h"
#include "ui/window_look.h"

#include <QColor>
#include <QFont>
#include <QPalette>

namespace kanadex {

namespace {

// Places and sizes are the design's, grown with the rows where the face needs taller ones.
template <class Control>
Control* Place(Control* control, int left, int top, int width, int height) {
    control->setGeometry(Scaled(QRect(left, top, width, height)));
    return control;
}

// In the row of its label, at the label's height.
template <class Control>
Control* PlaceInRow(Control* control, const QLabel* row, int left, int width, int height) {
    control->setGeometry(Scaled(QRect(left, 0, width, height)).translated(0, row->y()));
    return control;
}

void SetColor(QWidget* widget, const QColor& color) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::ButtonText, color);
    widget->setPalette(palette);
}

// Sized to its text, as the dialog's labels are; texts never read as markup.
QLabel* MakeLabel(QWidget* parent, int left, int top, const QString& text) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->move(Scaled(QPoint(left, top)));
    label->adjustSize();
    return label;
}

QFont AboutFont(int pixelSize, bool bold = false) {
    QFont font = WindowFontAt(pixelSize);
    font.setBold(bold);
    return font;
}

template <class Label = QLabel>
Label* MakeAboutLabel(QWidget* parent, int left, int top, const QString& text, const QFont& font,
                      const QColor& color) {
    auto* label = new Label(parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    SetColor(label, color);
    label->setText(text);
    label->move(Scaled(QPoint(left, top)));
    label->adjustSize();
    return label;
}

// A link: underlined, with the pointing hand over it.
QLabel* MakeLinkLabel(QWidget* parent, int left, int top, const QString& text,
                      const QColor& color) {
    QFont font = AboutFont(12);
    font.setUnderline(true);
    auto* label = MakeAboutLabel<LinkLabel>(parent, left, top, text, font, color);
    label->setCursor(Qt::PointingHandCursor);
    return label;
}

// Named for screen readers by the label of its row.
QLineEdit* MakeNameField(QWidget* parent, const QLabel* row) {
    auto* edit = PlaceInRow(new QLineEdit(parent), row, 48, 65, 20);
    edit->setToolTip(QStringLiteral("ﾃﾞｰﾀ名"));
    edit->setAccessibleName(row->text());
    return edit;
}

// A lowered panel showing a file name, centred; it never takes the focus.
QLabel* MakePanel(QWidget* parent, int left, int top, int width) {
    auto* panel = Place(new QLabel(parent), left, top, width, 25);
    panel->setTextFormat(Qt::PlainText);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setLineWidth(2);
    panel->setAlignment(Qt::AlignCenter);
    panel->setFocusPolicy(Qt::NoFocus);
    panel->setToolTip(QStringLiteral("ﾌｧｲﾙ名"));
    return panel;
}

// Its caption is only "...": screen readers name it by its row.
QPushButton* MakeChooserButton(QWidget* parent, const QLabel* row) {
    auto* button = PlaceInRow(new QPushButton(QStringLiteral("..."), parent), row, 216, 25, 25);
    button->setAccessibleName(row->text() + QStringLiteral(" 参照"));
    // Bold 12-pixel text in black; the window's face stands in for the system face.
    QFont font = WindowFont();
    font.setBold(true);
    button->setFont(font);
    SetColor(button, Qt::black);
    button->setToolTip(QStringLiteral("参照"));
    return button;
}

}  // namespace

void TForm2::BuildControls() {
    setFont(WindowFont());
    setFixedSize(Scaled(QSize(246, 261)));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(QStringLiteral("設定"));
    move(237, 107);

    Label1 = MakeLabel(this, 0, 8, QStringLiteral("ﾃﾞｰﾀ0"));
    Label2 = MakeLabel(this, 0, 40, QStringLiteral("ﾃﾞｰﾀ1"));
    Label3 = MakeLabel(this, 0, 72, QStringLiteral("ﾃﾞｰﾀ2"));
    Label4 = MakeLabel(this, 0, 104, QStringLiteral("ﾃﾞｰﾀ3"));
    Label5 = MakeLabel(this, 0, 136, QStringLiteral("ｴﾃﾞｨﾀ"));
    Edit1 = MakeNameField(this, Label1);
    Edit2 = MakeNameField(this, Label2);
    Edit3 = MakeNameField(this, Label3);
    Edit4 = MakeNameField(this, Label4);
    Panel1 = MakePanel(this, 120, 8, 89);
    Panel2 = MakePanel(this, 120, 40, 89);
    Panel3 = MakePanel(this, 120, 72, 89);
    Panel4 = MakePanel(this, 120, 104, 89);
    Panel5 = MakePanel(this, 48, 136, 161);
    Button1 = MakeChooserButton(this, Label1);
    Button2 = MakeChooserButton(this, Label2);
    Button3 = MakeChooserButton(this, Label3);
    Button4 = MakeChooserButton(this, Label4);
    Button5 = MakeChooserButton(this, Label5);

    MailAndHP1 = new TMailAndHP(this);
    const AboutTexts about = About();
    // The addresses are set when the program is built, in plain ASCII as addresses are.
    MailAndHP1->setHomePageAddress(Utf16ToCp932(about.homePage.toStdU16String()).bytes);
    MailAndHP1->setMailAddress(Utf16ToCp932(about.mail.toStdU16String()).bytes);

    QFont nameFont = AboutFont(16, true);
    nameFont.setItalic(true);
    Label6 = MakeAboutLabel(this, 0, 168, QStringLiteral("Ｋａｎａｄｅｘ"), nameFont, kNavy);
    Label7 = MakeAboutLabel(this, 88, 168,
                            QStringLiteral("Ver %1 by %2").arg(about.version, about.brand),
                            AboutFont(12), Qt::black);
    Label8 = MakeLinkLabel(this, 64, 184, ShownText(MailAndHP1->HomePageAddress()), kNavy);
    Label9 =
        MakeLinkLabel(this, 64, 200, ShownText(MailAndHP1->MailAddress()), QColor(128, 0, 128));
    Label11 = MakeAboutLabel(this, 0, 200, about.brand, AboutFont(16, true),
                             palette().color(QPalette::WindowText));
    ReadingsLabel = MakeAboutLabel(this, 0, 218, about.readings, AboutFont(10), Qt::black);

    // Left of OK, below the about area, where the design leaves the row empty.
    AddressBookButton =
        Place(new QPushButton(QStringLiteral("アドレス帳と同期..."), this), 0, 232, 130, 25);
    Button6 = Place(new QPushButton(QStringLiteral("ＯＫ"), this), 136, 232, 49, 25);
    Button7 = Place(new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this), 192, 232, 49, 25);

    setTabOrder(Edit1, Edit2);
    setTabOrder(Edit2, Edit3);
    setTabOrder(Edit3, Edit4);
    setTabOrder(Edit4, Button1);
    setTabOrder(Button1, Button2);
    setTabOrder(Button2, Button3);
    setTabOrder(Button3, Button4);
    setTabOrder(Button4, Button5);
    setTabOrder(Button5, AddressBookButton);
    setTabOrder(AddressBookButton, Button6);
    setTabOrder(Button6, Button7);
    Edit1->setFocus();
}

}  // namespace kanadex
