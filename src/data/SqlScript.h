#pragma once

#include "data/fb/Database.h"

#include <QString>
#include <QStringList>

namespace SqlScript {

// Splits a script into statements at ";" outside literals, quoted names and
// comments. Comment-only pieces are dropped.
QStringList split(const QString& script);

// Runs each statement of the script and commits it before the next, since a
// table must be committed before an index or a row can refer to it.
void run(fb::Database& db, const QString& script);

} // namespace SqlScript
