#pragma once

// Connects the bill lists' and entry screens' printing to the print screen.
void registerPrintScreens();
