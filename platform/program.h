#pragma once
// The start of a program: the process set up as every lesson runs, and its event loop.
#include "platform/types.h"
#include <functional>
#include <memory>

namespace vb {

// Sets up the process the way every lesson program runs: the classic style and palette, no desktop
// theme, the default font, Qt's own texts in Japanese, the programs' icon, drive C: filled from the
// sample drive. Call before creating a window.
void initialiseApplication();

// Qt's own texts (the colour dialog, the text boxes' menu, the stock keys) in Japanese, from the
// translations Debian installs with Qt (its widgets' part only, which is all the programs show);
// part of initialiseApplication, and for the spreadsheet.
void loadJapaneseTranslation();

// Names the running program after its lesson ("Form Tessalin"): the application's name, which is
// also the window class its windows carry. Call before the first window is shown.
void nameProgram(const String& name);

// Runs a program: creates the application, calls makeWindow to build, load and show the window, and
// runs the event loop. What makeWindow returns keeps the window alive; it is released before the
// application ends, since the window still talks to it when it goes. A run-time error while the
// window is built is reported like any other. Without a display it says so in one line and returns 1.
int runProgram(int argc, char** argv, const std::function<std::shared_ptr<void>()>& makeWindow);

} // namespace vb
