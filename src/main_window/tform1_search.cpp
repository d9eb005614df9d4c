// Searching the data set in use and showing the record found.
#include "main_window/tform1.h"

#include "main_window/key_table.h"
#include "main_window/multi_row_tab_strip.h"
#include "main_window/page_state.h"
#include "platform/free_memory.h"
#include "readings/name_readings.h"
#include "records/data_file_search.h"
#include "records/record_search.h"
#include "search/search_dialog.h"
#include "settings/rw_ini.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace kanadex {

namespace {

// Where a key is listed: the first tab and column whose key it is.
struct PagePlace {
    int tab = 0;
    int column = 0;
};

std::optional<PagePlace> PlaceOf(std::string_view key) {
    for (int tab = 0; tab < kTabCount; ++tab) {
        for (int column = 0; column < kColumnCount; ++column) {
            if (KeyFor(tab, column, CustomTabs) == key) {
                return PagePlace{tab, column};
            }
        }
    }
    return std::nullopt;
}

// Every key a page of the data set in use can list, named as the window names its page.
SearchCaptions CaptionsOf(const TForm1& form) {
    SearchCaptions captions;
    for (int tab = 0; tab < kTabCount; ++tab) {
        for (int column = 0; column < kColumnCount; ++column) {
            const std::optional<std::string> key = KeyFor(tab, column, CustomTabs);
            if (!key || captions.pages.contains(*key)) {
                continue;
            }
            captions.pages.emplace(*key, form.PageCaption(tab, *key));
        }
    }
    captions.fields = {QStringLiteral("名前"), form.Label1->text(), form.Label2->text(),
                       form.Label3->text(),    form.Label4->text(), form.Label5->text(),
                       QStringLiteral("読み")};
    return captions;
}

}  // namespace

void TForm1::SearchClick() {
    // Declared first, so that it runs after the search and its folded text are gone.
    const GiveFreedMemoryBack giveBack;
    // The dictionary's pages that reading every name of the file brought in go with it.
    const struct RestReadings {
        ~RestReadings() { ProgramReadings().Rest(); }
    } restReadings;
    const SearchCaptions captions = CaptionsOf(*this);
    std::vector<std::string> keys;
    for (const auto& [key, caption] : captions.pages) {
        keys.push_back(key);
    }
    // The dialog reads and folds the records while it is open.
    DataFileSearch search(DataFileNativePath(CurrentFile), keys, &ProgramReadings());
    SearchDialog dialog(search, captions, this);
    dialog.move(x() + 20, y());
    if (ShowSearchModal(dialog) != QDialog::Accepted || !dialog.Chosen()) {
        return;
    }
    // The file is read again for the page; the record is the same bytes, wherever they now are.
    const std::size_t record = dialog.Chosen()->record;
    const RecordSearch& records = search.records();
    if (!ShowPageOf(records.Key(record))) {
        ShowRecordGone();
        return;
    }
    const auto line = std::find_if(ListBox2.begin(), ListBox2.end(), [&](std::string_view line) {
        return records.IsLineOf(record, line);
    });
    if (line == ListBox2.end() || !SelectLine(*line)) {
        ShowRecordGone();
        return;
    }
    // The found name has the focus, wherever the search started: a column button that had it may
    // be hidden on the new page.
    ListBox1->setFocus(Qt::OtherFocusReason);
}

bool TForm1::ShowPageOf(const std::string& key) {
    const std::optional<PagePlace> place = PlaceOf(key);
    if (!place) {
        return false;
    }
    TabControl1->setCurrentIndex(place->tab);
    TabControl1Change();
    if (place->column != 0) {
        ColumnClick(place->column);
    }
    return true;
}

}  // namespace kanadex
