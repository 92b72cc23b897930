#pragma once

#include "framework/ScreenRegistry.h"

#include <QString>
#include <memory>

class Tdm;

// The screen a menu item opens, as the main window would make it, taken as
// the screen class the test expects; null when the item has no screen or
// another class.
template <typename Screen>
std::unique_ptr<Screen> openMenuScreen(Tdm& dm, const char* item)
{
    const auto* factory = ScreenRegistry::screen(QString::fromLatin1(item));
    if (!factory)
        return nullptr;
    QWidget* screen = (*factory)(dm, nullptr);
    if (auto* typed = dynamic_cast<Screen*>(screen))
        return std::unique_ptr<Screen>(typed);
    delete screen;
    return nullptr;
}
