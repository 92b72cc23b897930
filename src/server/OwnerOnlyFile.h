#pragma once

#include <QFile>
#include <QString>

// Creates "<folder><stem><suffix>", or with "_2", "_3", ... when that name
// is taken, readable and writable by the service's user only: backups hold
// a shop's data. Creating it (rather than checking that the name is free)
// reserves the name for this request even when two requests run at once.
// Returns the path; the file is left open in `file`. Throws
// std::runtime_error when the folder does not take new files.
QString CreateOwnerOnlyFile(QFile& file, const QString& folder, const QString& stem, const QString& suffix,
                            QIODevice::OpenMode mode = QIODevice::WriteOnly);
