#include "data_window.h"
#include "main_window/name_list.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QTest>

#include <functional>

namespace kanadex {
namespace {

class AccessibilityTest : public test::DataWindowTest {};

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
              QStringList({"あ", "か", "さ", "た", "な", "は", "ま", "や", "ら", "わ", "友人", "",
                           "", "", ""}));
    EXPECT_EQ(Named(tree, QAccessible::List).size(), 1);
    EXPECT_EQ(Named(tree, QAccessible::ListItem), QStringList({"山田 花子", "ソニー 太郎"}));
    const QStringList fields = Named(tree, QAccessible::EditableText);
    for (const QString label : {"電話", "FAX", "メール", "携帯", "メモ"}) {
        EXPECT_TRUE(fields.contains(label)) << label.toStdString();
    }
    EXPECT_EQ(NameOf(form->Edit3), QStringLiteral("メール"));
    EXPECT_EQ(NameOf(form->Memo1), QStringLiteral("メモ"));
}

TEST_F(AccessibilityTest, TabsAreMarkedSelectedAndPressedAsClicked) {
    auto form = Open(test::FileOf({"あ,安部", "か,加藤", "か,木村"}));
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
    EXPECT_EQ(press->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
    press->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(selectedTabs(), QList<int>{1});
    EXPECT_EQ(Names(*form), QStringList({"加藤", "木村"}));
    // On a kana row the column buttons lie on the page, named by the syllables they show.
    EXPECT_EQ(NameOf(form->Button1), QStringLiteral("か"));
    EXPECT_EQ(NameOf(form->Button5), QStringLiteral("こ"));
    EXPECT_EQ(strip->indexOfChild(QAccessible::queryAccessibleInterface(form->Button1)),
              form->TabControl1->count());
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

}  // namespace
}  // namespace kanadex
