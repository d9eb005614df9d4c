#pragma once

#include "main_window/tform1.h"

#include "editing/show_modal.h"
#include "main_window/multi_row_tab_strip.h"
#include "search/search_dialog.h"
#include "settings/rw_ini.h"
#include "support/cp932.h"
#include "support/temp_dir.h"
#include "ui/error_box.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

namespace kanadex::test {

// CP932 bytes of a data file of the given lines (written here in UTF-8), CR LF after each.
inline std::string FileOf(std::initializer_list<std::string_view> lines) {
    std::string bytes;
    for (std::string_view line : lines) {
        bytes += Cp932(line) + "\r\n";
    }
    return bytes;
}

// The main window on a data file of its own in a fresh folder; the error box and the dialogs
// answered by the test.
class DataWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetSettingsLocation({dir.File("kanadex.INI"), dir.path() + "/"});
        SetErrorBoxHandler([this](const QString& text) { errors << text; });
    }
    void TearDown() override {
        SetErrorBoxHandler({});
        SetTForm3Answer({});
        SetSearchAnswer({});
    }

    std::string data() const { return dir.File("tel.csv"); }

    std::unique_ptr<TForm1> Open(const std::string& bytes) {
        WriteBytes(data(), bytes);
        auto form = std::make_unique<TForm1>();
        form->show();
        return form;
    }

    static void ClickTab(TForm1& form, int index) {
        form.TabControl1->setCurrentIndex(index);
        form.TabControl1Change();
    }

    static QStringList Names(const TForm1& form) {
        QStringList names;
        for (int row = 0; row < form.ListBox1->count(); ++row) {
            names << form.ListBox1->text(row);
        }
        return names;
    }

    TempDir dir;
    QStringList errors;
};

}  // namespace kanadex::test
