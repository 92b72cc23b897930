#pragma once

#include <QString>
#include <functional>

class QWidget;
class Tdm;

// What each main-menu item opens. A later screen connects itself here by its
// menu item's name; an item nothing is registered for stays disabled, so no
// menu item pretends to work.
namespace ScreenRegistry {

// A screen opened as a tab page (one instance per kind).
using ScreenFactory = std::function<QWidget*(Tdm& dm, QWidget* parent)>;
// A dialog or command run from the menu, over the main window.
using Command = std::function<void(Tdm& dm, QWidget* mainWindow)>;

// The print-template screen for one bill of a kind ("XS", "JH", ...), as the
// bill lists and entry screens reach it; unset while no print screen is
// registered.
using PrintBill = std::function<void(Tdm& dm, QWidget* parent, const QString& kind, const QString& billCode)>;

void registerScreen(const QString& menuItem, ScreenFactory factory);
void registerCommand(const QString& menuItem, Command command);

const ScreenFactory* screen(const QString& menuItem);
const Command* command(const QString& menuItem);
bool has(const QString& menuItem);

void setPrintBill(PrintBill print);
const PrintBill& printBill();

// Forgets every registration (tests).
void clear();

} // namespace ScreenRegistry
