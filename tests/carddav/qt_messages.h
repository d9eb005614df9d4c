#pragma once

#include <string>

namespace kanadex::test {

// Qt's own warnings are kept, as well as shown, so a test can look for secrets in them.
void CaptureQtMessages();
std::string QtMessages();

}  // namespace kanadex::test
