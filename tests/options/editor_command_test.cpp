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

#include <filesystem>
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
        {"/opt/ed;it&", "/home/u/my data; rm -rf ~ $(x) 'q\".csv"},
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

// A setting that names an existing program is that program, blanks and all; any other is split
// as a shell splits a command line, and the data file comes after its arguments.
TEST_F(EditorCommandTest, EditorSettingWithArgumentsIsSplitAsAShellWould) {
    WatchStarts(true);
    std::filesystem::create_directory(dir.File("my editor"));
    const std::string blanks = dir.File("my editor/ed it");
    test::WriteBytes(blanks, "#!/bin/sh\n");
    const QString file = QStringLiteral("/home/u/tel.csv");
    const struct {
        std::string setting;
        QString program;
        QStringList arguments;
    } cases[] = {
        {"gedit --new-window", "gedit", {"--new-window", file}},
        {"code  -w", "code", {"-w", file}},
        {"\"/opt/my editor/ed\" --title 'a b' \"$HOME\"",
         "/opt/my editor/ed",
         {"--title", "a b", "$HOME", file}},
        {blanks, QString::fromStdString(blanks), {file}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        starts.clear();
        StartEditor(c.setting, "/home/u/tel.csv");
        ASSERT_EQ(starts.size(), 1u);
        EXPECT_EQ(starts[0].program, c.program);
        EXPECT_EQ(starts[0].arguments, c.arguments);
    }
}

// With nothing to open the file, the user is told which setting to change.
TEST_F(EditorCommandTest, NeitherEditorNorDesktopSaysSo) {
    WatchStarts(false);
    SetDesktopOpener([](const QUrl&) { return false; });
    try {
        StartEditor("notepad.exe", "/home/u/tel.csv");
        ADD_FAILURE() << "no error";
    } catch (const EEditorNotStarted& e) {
        EXPECT_EQ(std::string(e.what()),
                  "エディタ「notepad.exe」を起動できず、デスクトップもデータファイルを開けません"
                  "でした。「設定」の「ｴﾃﾞｨﾀ」でエディタを選んでください");
    }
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
                     "printf '%s\\n' \"$#\" \"$@\" > \"$out.part\"\n"
                     "mv \"$out.part\" \"$out\"\n");
    ASSERT_EQ(::chmod(script.c_str(), 0700), 0);
    const std::string file = dir.path() + "/a b;echo 住所表 $HOME.csv";

    StartEditor(script, test::Cp932(file));

    const QString received = QString::fromStdString(dir.File("received"));
    // A wait for the script to finish, however slow the machine; not a measure of speed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(received); }, 60000));
    EXPECT_EQ(test::ReadBytes(dir.File("received")), "1\n" + file + "\n");

    // The same program with arguments in quotes, which no shell gets to see.
    std::filesystem::remove(dir.File("received"));
    StartEditor(test::Cp932("\"" + script + "\" --new-window '$HOME x'"), test::Cp932(file));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(received); }, 60000));
    EXPECT_EQ(test::ReadBytes(dir.File("received")), "3\n--new-window\n$HOME x\n" + file + "\n");
    EXPECT_TRUE(opened.isEmpty());
}

}  // namespace
}  // namespace kanadex
