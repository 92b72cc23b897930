#pragma once

#include <QString>

namespace fb {
class Database;
}

// Writes of ZLTYPE. Bills and goods copy the chosen text, so nothing else
// follows a change, and the same text may be listed twice.
namespace NamedListStore {

void add(fb::Database& db, int type, const QString& text);
void rename(fb::Database& db, int id, const QString& text);
void remove(fb::Database& db, int id);

} // namespace NamedListStore
