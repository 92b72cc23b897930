#pragma once

#include <QString>
#include <functional>

class QWidget;
class Tdm;
class TfrmMain;

// What each main-menu item opens. A later screen connects itself here by its
// menu item's name; an item nothing is registered for stays disabled, so no
// menu item pretends to work.
namespace ScreenRegistry {

// A screen opened as a tab page (one instance per kind).
using ScreenFactory = std::function<QWidget*(Tdm& dm, QWidget* parent)>;
// A dialog or command run from the menu.
using Command = std::function<void(TfrmMain& main)>;

void registerScreen(const QString& menuItem, ScreenFactory factory);
void registerCommand(const QString& menuItem, Command command);

const ScreenFactory* screen(const QString& menuItem);
const Command* command(const QString& menuItem);
bool has(const QString& menuItem);

// Forgets every registration (tests).
void clear();

} // namespace ScreenRegistry
