/*
 * Keeps the entry screens in one function-local static hash keyed by the kind in upper case, so
 * "xs" and "XS" name the same screen.
 */
#include "bills/BillScreens.h"

#include <QHash>

namespace BillScreens {

namespace {

QHash<QString, EntryScreen>& entries()
{
    static QHash<QString, EntryScreen> all;
    return all;
}

} // namespace

void registerEntry(const QString& kind, EntryScreen screen)
{
    entries().insert(kind.toUpper(), std::move(screen));
}

const EntryScreen* entry(const QString& kind)
{
    const auto it = entries().constFind(kind.toUpper());
    return it == entries().constEnd() ? nullptr : &it.value();
}

void clear()
{
    entries().clear();
}

} // namespace BillScreens
