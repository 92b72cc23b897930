#pragma once

class Tdm;

// Connects every screen, dialog and picker add-button of the program to its
// menu item; called once at start-up before the main window is built. `dm`
// outlives the main window.
void registerAllScreens(Tdm& dm);
