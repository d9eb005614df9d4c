#include "options/editor_command.h"

#include "options/outside_programs.h"
#include "support/cp932.h"
#include "support/temp_dir.h"
#include "ui/cp932_text.h"

#include <QFileInfo>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <utility>
#include <vector>

namespace kanadex {
namespace {

struct Start {
    QString program;
    QStringList arguments;
};

class EditorCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetDesktopOpener([this](const QUrl& target) {
            opened << target;
            return true;
        });
    }
    void TearDown() override {
        SetProgramStarter({});
        SetDesktopOpener({});
    }

    // Replaces the real starter; each start is recorded and answered with `started`.
    void WatchStarts(bool started) {
        SetProgramStarter([this, started](const QString& program, const QStringList& arguments) {
            starts.push_back({program, arguments});
            return started;
        });
    }

    test::TempDir dir;
    std::vector<Start> starts;
    QList<QUrl> opened;
};

TEST_F(EditorCommandTest, EditorGetsTheDataFileWholeAsItsOneArgument) {
    WatchStarts(true);
    const std::string longName(300, 'x');
    const struct {
        const char* editor;  // UTF-8, stored as CP932
        std::string file;
    } cases[] = {
        {"notepad.exe", "/home/u/tel.csv"},
        {"/opt/my editor/ed;it", "/home/u/my data; rm -rf ~ $(x) 'q\".csv"},
        {"/opt/表示/ソフト", "/home/u/住所表.csv"},
        {"/usr/bin/mousepad", "/home/u/" + longName + ".csv"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        starts.clear();
        StartEditor(test::Cp932(c.editor), test::Cp932(c.file));
        ASSERT_EQ(starts.size(), 1u);
        EXPECT_EQ(starts[0].program, QString::fromUtf8(c.editor));
        EXPECT_EQ(starts[0].arguments, QStringList{QString::fromStdString(c.file)});
    }
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(EditorCommandTest, EditorThatDoesNotStartLeavesTheFileToTheDesktop) {
    const std::string file = test::Cp932("/home/u/my 住所.csv");
    WatchStarts(false);
    StartEditor("/opt/missing", file);
    EXPECT_EQ(starts.size(), 1u);

    starts.clear();
    StartEditor("", file);
    EXPECT_TRUE(starts.empty()) << "an empty path names no program";

    const QUrl expected = QUrl::fromLocalFile(QStringLiteral("/home/u/my 住所.csv"));
    EXPECT_EQ(opened, QList<QUrl>({expected, expected}));
}

TEST_F(EditorCommandTest, ProgramsThatCannotRunFallBackToTheDesktop) {
    const std::string notExecutable = dir.File("plain.txt");
    test::WriteBytes(notExecutable, "#!/bin/sh\n");
    const std::string cases[] = {dir.File("missing"), notExecutable, dir.path(),
                                 "kanadex-no-such-editor.exe"};
    for (const std::string& editor : cases) {
        SCOPED_TRACE(editor);
        opened.clear();
        StartEditor(editor, dir.File("tel.csv"));
        EXPECT_EQ(opened,
                  QList<QUrl>{QUrl::fromLocalFile(QString::fromStdString(dir.File("tel.csv")))});
    }
}

TEST_F(EditorCommandTest, RealEditorReceivesThePathAsOneArgument) {
    // The script writes what it got and renames it into place, so that a half-written answer is
    // never read.
    const std::string script = dir.File("my editor;1");
    test::WriteBytes(script,
                     "#!/bin/sh\n"
                     "out=\"$(dirname \"$0\")/received\"\n"
                     "printf '%s\\n' \"$#\" \"$1\" > \"$out.part\"\n"
                     "mv \"$out.part\" \"$out\"\n");
    ASSERT_EQ(::chmod(script.c_str(), 0700), 0);
    const std::string file = dir.path() + "/a b;echo 住所表 $HOME.csv";

    StartEditor(script, test::Cp932(file));

    const QString received = QString::fromStdString(dir.File("received"));
    // A wait for the script to finish, however slow the machine; not a measure of speed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(received); }, 60000));
    EXPECT_EQ(test::ReadBytes(dir.File("received")), "1\n" + file + "\n");
    EXPECT_TRUE(opened.isEmpty());
}

}  // namespace
}  // namespace kanadex
