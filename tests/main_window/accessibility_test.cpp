#include "data_window.h"
#include "main_window/name_list.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/qpa/qplatformaccessibility.h>
#include <QtGui/qpa/qplatformintegration.h>

#include <functional>
#include <vector>

namespace kanadex {
namespace {

// What a screen reader is told, as it is told: each event with the name of what it is about.
struct Heard {
    QAccessible::Event type;
    QObject* object;
    int child;
    QString name;
    QString description;
};

std::vector<Heard>& Told() {
    static std::vector<Heard> told;
    return told;
}

class AccessibilityTest : public test::DataWindowTest {
protected:
    void SetUp() override {
        DataWindowTest::SetUp();
        QAccessible::installUpdateHandler([](QAccessibleEvent* event) {
            QAccessibleInterface* about = event->accessibleInterface();
            Told().push_back({event->type(), event->object(), event->child(),
                              about ? about->text(QAccessible::Name) : QString(),
                              about ? about->text(QAccessible::Description) : QString()});
        });
        Platform()->setActive(true);
        Told().clear();
    }
    void TearDown() override {
        QAccessible::installUpdateHandler(nullptr);
        Platform()->setActive(false);
        DataWindowTest::TearDown();
    }

    static QPlatformAccessibility* Platform() {
        return QGuiApplicationPrivate::platformIntegration()->accessibility();
    }

    // The names that took the focus, in order, once the events waiting have been handled.
    static QStringList FocusedSince(std::size_t from) {
        QCoreApplication::processEvents();
        QStringList names;
        for (std::size_t i = from; i < Told().size(); ++i) {
            if (Told()[i].type == QAccessible::Focus) {
                names << Told()[i].name;
            }
        }
        return names;
    }
};

// Everything a screen reader reaches from the window, depth first.
std::vector<QAccessibleInterface*> Tree(QAccessibleInterface* root) {
    std::vector<QAccessibleInterface*> found;
    const std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* node) {
        found.push_back(node);
        for (int i = 0; i < node->childCount(); ++i) {
            QAccessibleInterface* child = node->child(i);
            EXPECT_NE(child, nullptr);
            if (child != nullptr) {
                EXPECT_EQ(node->indexOfChild(child), i);
                EXPECT_EQ(child->parent(), node);
                walk(child);
            }
        }
    };
    walk(root);
    return found;
}

QStringList Named(const std::vector<QAccessibleInterface*>& tree, QAccessible::Role role) {
    QStringList names;
    for (QAccessibleInterface* node : tree) {
        if (node->role() == role) {
            names << node->text(QAccessible::Name);
        }
    }
    return names;
}

QString NameOf(QObject* object) {
    return QAccessible::queryAccessibleInterface(object)->text(QAccessible::Name);
}

// The window as a screen reader walks it: the tabs by their captions, the names as list items,
// the fields by their labels as the header names them.
TEST_F(AccessibilityTest, TheWindowsTreeHoldsTheTabsTheNamesAndTheNamedFields) {
    auto form = Open(test::FileOf({"0,x,電話,FAX,メール,携帯,メモ", "0,友人", "1,山田 花子,03",
                                   "1,ソニー 太郎,04", "あ,安部,05"}));
    const auto tree = Tree(QAccessible::queryAccessibleInterface(form.get()));

    EXPECT_EQ(Named(tree, QAccessible::PageTabList).size(), 1);
    EXPECT_EQ(Named(tree, QAccessible::PageTab),
              QStringList({"あ", "か", "さ", "た", "な", "は", "ま", "や", "ら", "わ", "友人"}));
    EXPECT_EQ(Named(tree, QAccessible::List), QStringList{"友人 の名前"});
    EXPECT_EQ(Named(tree, QAccessible::ListItem), QStringList({"山田 花子", "ソニー 太郎"}));
    const QStringList fields = Named(tree, QAccessible::EditableText);
    for (const QString label : {"電話", "FAX", "メール", "携帯", "メモ"}) {
        EXPECT_TRUE(fields.contains(label)) << label.toStdString();
    }
    // The detail fields show a record; nothing can be typed into them.
    for (QWidget* field : {static_cast<QWidget*>(form->Edit1), static_cast<QWidget*>(form->Memo1)}) {
        const QAccessible::State state = QAccessible::queryAccessibleInterface(field)->state();
        EXPECT_TRUE(state.readOnly);
        EXPECT_FALSE(state.editable);
    }
    EXPECT_EQ(NameOf(form->Edit3), QStringLiteral("メール"));
    EXPECT_EQ(NameOf(form->Memo1), QStringLiteral("メモ"));
}

TEST_F(AccessibilityTest, TabsAreMarkedSelectedAndPressedAsClicked) {
    auto form = Open(test::FileOf({"0,x,Tel", "0,家族", "あ,安部", "か,加藤", "か,木村"}));
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QAccessibleInterface* strip = QAccessible::queryAccessibleInterface(form->TabControl1);
    ASSERT_EQ(strip->role(), QAccessible::PageTabList);
    const auto selectedTabs = [strip] {
        QList<int> selected;
        for (int i = 0; i < strip->childCount(); ++i) {
            if (strip->child(i)->role() == QAccessible::PageTab &&
                strip->child(i)->state().selected) {
                selected << i;
            }
        }
        return selected;
    };
    EXPECT_EQ(selectedTabs(), QList<int>{10});

    QAccessibleActionInterface* press = strip->child(1)->actionInterface();
    ASSERT_NE(press, nullptr);
    EXPECT_EQ(press->actionNames(), QStringList({QAccessibleActionInterface::pressAction(),
                                                 QAccessibleActionInterface::setFocusAction()}));
    press->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(selectedTabs(), QList<int>{1});
    EXPECT_EQ(Names(*form), QStringList({"加藤", "木村"}));
    // On a kana row the column buttons lie on the page, named by the syllables they show.
    EXPECT_EQ(NameOf(form->Button1), QStringLiteral("か"));
    EXPECT_EQ(NameOf(form->Button5), QStringLiteral("こ"));
    // They follow the eleven tabs with a caption.
    EXPECT_EQ(strip->indexOfChild(QAccessible::queryAccessibleInterface(form->Button1)), 11);

    // A tool that moves the focus to a tab chooses it too.
    strip->child(0)->actionInterface()->doAction(QAccessibleActionInterface::setFocusAction());
    EXPECT_TRUE(form->TabControl1->hasFocus());
    EXPECT_EQ(selectedTabs(), QList<int>{0});
    EXPECT_EQ(Names(*form), QStringList{"安部"});
}

TEST_F(AccessibilityTest, NameRowsFollowTheSelectionAndTheListDescribesNoStaleHint) {
    auto form = Open(test::FileOf({"1,一郎", "1,二郎", "1,三郎"}));
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(form->ListBox1);
    ASSERT_EQ(list->role(), QAccessible::List);
    ASSERT_EQ(list->childCount(), 3);
    const auto selectedRows = [list] {
        QList<int> selected;
        for (int i = 0; i < list->childCount(); ++i) {
            EXPECT_EQ(list->child(i)->role(), QAccessible::ListItem);
            if (list->child(i)->state().selected) {
                selected << i;
            }
        }
        return selected;
    };
    EXPECT_EQ(selectedRows(), QList<int>{0});
    QTest::mouseClick(form->ListBox1->viewport(), Qt::LeftButton, {},
                      form->ListBox1->rowRect(2).center());
    EXPECT_EQ(selectedRows(), QList<int>{2});
    EXPECT_EQ(list->child(2)->text(QAccessible::Name), QStringLiteral("三郎"));
    // The hint shows the name clicked last; the reader hears the selected row instead.
    EXPECT_EQ(form->ListBox1->toolTip(), QStringLiteral("三郎"));
    EXPECT_TRUE(list->text(QAccessible::Description).isEmpty());
    const QRect row = list->child(2)->rect();
    EXPECT_EQ(list->childAt(row.center().x(), row.center().y()), list->child(2));

    // Another page: the rows are the new names.
    ClickTab(*form, 0);
    EXPECT_EQ(list->childCount(), 0);
    EXPECT_EQ(list->child(0), nullptr);
}

// The list is named by its page; when it takes the focus, the reader hears the selected name,
// and a tool that picks a name through the rows' actions picks it as a click does.
TEST_F(AccessibilityTest, TheNameListSaysItsPageAndSelectedNameAndRowsCanBePicked) {
    auto form = Open(test::FileOf({"0,x,Tel", "0,家族", "1,一郎,1", "1,二郎,2", "1,三郎,3", "か,加藤,4"}));
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(form->ListBox1);
    EXPECT_EQ(list->text(QAccessible::Name), QStringLiteral("家族 の名前"));
    ClickTab(*form, 1);
    EXPECT_EQ(list->text(QAccessible::Name), QStringLiteral("か の名前"));
    ClickTab(*form, 10);

    form->ListBox1->setCurrentRow(1);
    form->TabControl1->setFocus();
    std::size_t from = Told().size();
    form->ListBox1->setFocus(Qt::TabFocusReason);
    QStringList focused = FocusedSince(from);
    ASSERT_FALSE(focused.isEmpty());
    EXPECT_EQ(focused.back(), QStringLiteral("二郎"));

    const struct {
        const char* what;
        QString action;
        int row;
        bool focuses;
    } kCases[] = {
        {"press", QAccessibleActionInterface::pressAction(), 2, false},
        {"focus", QAccessibleActionInterface::setFocusAction(), 0, true},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        form->TabControl1->setFocus();
        QAccessibleActionInterface* actions = list->child(c.row)->actionInterface();
        ASSERT_NE(actions, nullptr);
        EXPECT_TRUE(actions->actionNames().contains(c.action));
        actions->doAction(c.action);
        EXPECT_EQ(form->ListBox1->currentRow(), c.row);
        EXPECT_EQ(form->Edit1->text(), QString::number(c.row + 1));
        EXPECT_EQ(form->ListBox1->toolTip(), form->ListBox1->text(c.row));
        EXPECT_EQ(form->ListBox1->hasFocus(), c.focuses);
        EXPECT_TRUE(list->child(c.row)->state().selected);
    }
}

// While the person types a query, the focus stays in the field and the reader hears how many
// records hold it; after the jump to the record found, the name list has the focus and the
// reader hears the name, wherever the search was started.
TEST_F(AccessibilityTest, SearchTellsTheCountWhileTypingAndTheFoundNameAfterTheJump) {
    auto form = Open(test::FileOf({"0,x,Tel", "か,加藤,1", "か,木村,2", "1,山田,3", "1,山本,4"}));
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    ClickTab(*form, 1);
    form->Button1->setFocus();

    std::size_t typed = 0;
    QStringList focusedWhileTyping;
    QStringList countsTold;
    SetSearchAnswer([&](SearchDialog& dialog) {
        QApplication::setActiveWindow(&dialog);
        dialog.Query->setFocus();
        typed = Told().size();
        dialog.Query->insert(QStringLiteral("山"));  // as an input method commits it
        dialog.Query->insert(QStringLiteral("本"));
        focusedWhileTyping = FocusedSince(typed);
        for (std::size_t i = typed; i < Told().size(); ++i) {
            if (Told()[i].type == QAccessible::DescriptionChanged &&
                Told()[i].object == dialog.Query) {
                countsTold << Told()[i].description;
            }
        }
        typed = Told().size();
        QTest::keyClick(dialog.Query, Qt::Key_Return);
    });
    form->mnuSearch->trigger();
    EXPECT_TRUE(focusedWhileTyping.isEmpty()) << focusedWhileTyping.join(u',').toStdString();
    EXPECT_EQ(countsTold, QStringList({"2 件", "1 件"}));
    EXPECT_EQ(form->ListBox1->text(form->ListBox1->currentRow()), QStringLiteral("山本"));
    QApplication::setActiveWindow(form.get());
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->ListBox1->hasFocus(); }));
    const QStringList afterJump = FocusedSince(typed);
    ASSERT_FALSE(afterJump.isEmpty());
    EXPECT_EQ(afterJump.back(), QStringLiteral("山本"));
}

}  // namespace
}  // namespace kanadex
