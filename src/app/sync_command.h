#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace kanadex {

// The sync commands of the command line, run without a window or a display (for a timer):
//   --link-carddav URL --user NAME [--address-book NAME] [--data-file BOOK.csv]
//                  [--accept-certificate SHA256] [--allow-plain-http]
//   --sync [--data-file BOOK.csv] [--allow-mass-delete]
// The password comes from the keyring; where it holds none, from standard input when that is
// not a terminal, else it is asked for on the terminal without echo; never from an argument.
// None when the arguments ask for neither; otherwise the exit code: 0 done, 1 failed with
// nothing changed in the data file, 2 bad arguments.
std::optional<int> RunSyncCommand(const std::vector<std::string>& arguments, std::istream& in,
                                  std::ostream& out, std::ostream& err);

}  // namespace kanadex
