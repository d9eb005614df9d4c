#pragma once

#include "editing/tform3.h"

#include <functional>

namespace kanadex {

// Shows the dialog modally and returns its modal result once it has closed.
int ShowModal(TForm3& dialog);

// Tests take the person's place through this: the answer gets the shown dialog and works its
// widgets; the modal result is then whatever the dialog holds (0 when it is still open). An
// empty answer restores the real modal loop.
using TForm3Answer = std::function<void(TForm3& dialog)>;
void SetTForm3Answer(TForm3Answer answer);

}  // namespace kanadex
