#pragma once

#include "main_window/multi_row_tab_strip.h"
#include "main_window/tform1.h"

#include <QRect>

#include <vector>

namespace kanadex::test {

// The main window's controls at their places in the design, in the design's pixels.
struct DesignPlace {
    QWidget* control;
    QRect design;
};

inline std::vector<DesignPlace> DesignPlaces(const TForm1& form) {
    return {
        {form.TabControl1, {0, 0, 242, 81}}, {form.Button1, {8, 56, 25, 17}},
        {form.Button5, {168, 56, 25, 17}},   {form.ListBox1, {0, 82, 105, 110}},
        {form.Edit1, {136, 82, 105, 20}},    {form.Button6, {136, 104, 105, 16}},
        {form.Edit4, {136, 168, 105, 20}},   {form.Memo1, {0, 204, 241, 61}},
    };
}

}  // namespace kanadex::test
