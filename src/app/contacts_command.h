#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace kanadex {

// The usage of every command line the program takes.
const char* CommandUsage();

// The contact commands of the command line, run before any window or display:
//   --import-vcard FILE.vcf... [--data-file BOOK.csv] [--unknown-key KEY]
//   --export-vcard OUT.vcf [--data-file BOOK.csv]
// Without --data-file, the data set in use per the settings file. None when the arguments ask
// for neither command; otherwise the exit code: 0 done, 1 refused or failed with nothing
// written, 2 bad arguments. One summary line goes to out, each problem to err.
std::optional<int> RunContactsCommand(const std::vector<std::string>& arguments, std::ostream& out,
                                      std::ostream& err);

}  // namespace kanadex
