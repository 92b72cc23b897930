#pragma once

// Connects every screen, dialog and picker add-button of the program to its
// menu item; called once at start-up before the main window is built.
void registerAllScreens();
