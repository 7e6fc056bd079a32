// The X11 desktop's "Application Error" box, drawn on the display by quindarvel itself.
#pragma once

#include "host/linux/x11/x11_display.h"

namespace quindarvel::x11 {

// Shows the text in a box titled `title` and returns once it is dismissed.
void ShowDialog(Display& d, const char* text, const char* title);

}  // namespace quindarvel::x11
