/*
 * Keeps process-wide tables that map menu item names to screen factories and to menu commands,
 * plus one print-bill callback. Registering inserts into a table. Lookups return a pointer into
 * the table, or nullptr when the name is unknown. clear() empties both tables and unsets the
 * callback.
 */
#include "framework/ScreenRegistry.h"

#include <QHash>

namespace ScreenRegistry {

namespace {
// The function-local static is built on first use, so a registration made from another static
// initialiser never meets an unbuilt table.
QHash<QString, ScreenFactory>& screens()
{
    static QHash<QString, ScreenFactory> all;
    return all;
}
QHash<QString, Command>& commands()
{
    static QHash<QString, Command> all;
    return all;
}
PrintBill& printer()
{
    static PrintBill print;
    return print;
}
} // namespace

void registerScreen(const QString& menuItem, ScreenFactory factory)
{
    // A second registration under the same name replaces the first.
    screens().insert(menuItem, std::move(factory));
}

void registerCommand(const QString& menuItem, Command command)
{
    commands().insert(menuItem, std::move(command));
}

const ScreenFactory* screen(const QString& menuItem)
{
    const auto it = screens().constFind(menuItem);
    // The returned pointer refers into the hash, so a later insert or clear() can invalidate it.
    return it == screens().constEnd() ? nullptr : &it.value();
}

const Command* command(const QString& menuItem)
{
    const auto it = commands().constFind(menuItem);
    return it == commands().constEnd() ? nullptr : &it.value();
}

bool has(const QString& menuItem)
{
    return screens().contains(menuItem) || commands().contains(menuItem);
}

void setPrintBill(PrintBill print)
{
    printer() = std::move(print);
}

const PrintBill& printBill()
{
    return printer();
}

void clear()
{
    screens().clear();
    commands().clear();
    printer() = nullptr;
}

} // namespace ScreenRegistry
