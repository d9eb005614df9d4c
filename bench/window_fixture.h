#pragma once

#include "main_window/tform1.h"

#include <memory>
#include <string>

namespace kanadex::bench {

// Writes a settings file whose first data set, the one in use, is the given data file.
void WriteSettings(const std::string& iniPath, const std::string& dataFile);

// The main window shown offscreen on a data file, as a user has it after start-up. An error box
// on the way ends the benchmark: the error is thrown instead of shown.
std::unique_ptr<TForm1> OpenWindow(const std::string& dataFile);

// Shows the page of a tab as a click on it does, with the list painted.
void ChangeTab(TForm1& form, int tab);

// A copy of a data file for benchmarks that change it, in the benchmarks' scratch folder.
std::string ScratchCopy(const std::string& dataFile, const std::string& name);

// The tabs of the kana rows か and さ; their first column lists the busiest and a typical key.
inline constexpr int kBusiestTab = 1;
inline constexpr int kTypicalTab = 2;

}  // namespace kanadex::bench
