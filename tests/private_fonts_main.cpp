#include "support/japanese_desktop.h"
#include "support/temp_dir.h"
#include "ui/window_look.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QString>

#include <cstdlib>
#include <fstream>
#include <string>

// Runs the tests with only the font folders of KANADEX_FONT_DIRS installed, as on a desktop that
// ships those fonts alone: fontconfig reads this private file when the application starts.
int main(int argc, char** argv) {
    kanadex::test::UseJapaneseDesktop();
    const kanadex::test::TempDir folder;
    const std::string config = folder.File("fonts.conf");
    {
        std::ofstream out(config);
        out << "<?xml version=\"1.0\"?>\n<fontconfig>\n";
        for (const QString& dir : QString(KANADEX_FONT_DIRS).split(u':', Qt::SkipEmptyParts)) {
            out << "<dir>" << dir.toStdString() << "</dir>\n";
        }
        out << "<cachedir>" << folder.File("cache") << "</cachedir>\n</fontconfig>\n";
        if (!out.flush()) {
            return EXIT_FAILURE;
        }
    }
    qputenv("FONTCONFIG_FILE", QByteArray::fromStdString(config));

    QApplication app(argc, argv);
    kanadex::SetUpWindowLook(app);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
