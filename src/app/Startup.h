#pragma once

class QApplication;

// The program's way in and out: single instance, fixed formats, account-set
// choice, data module, login, main window, message loop.
namespace Startup {

// Runs the whole program; returns the process exit code.
int run(QApplication& application);

// Starts the program again: the new copy must not find this one's
// single-instance lock, so the lock goes first.
void restart();

// Loads Qt's Chinese texts for its own dialogs; false when they are missing.
bool loadQtTranslations();

} // namespace Startup
