#pragma once

#include "data/fb/Statement.h"

#include <QString>
#include <QStringList>
#include <initializer_list>
#include <utility>
#include <vector>

// Writing pieces the master-data rules share. Lists of codes are always
// bound one value at a time, never pasted into the statement text.
namespace MasterWrites {

// Runs `sql` once per parameter set inside `tr`; throws when the number of
// rows changed differs from the number of sets, so a batch that missed a row
// (deleted by another workstation meanwhile) is rolled back as a whole.
void executeBatchExact(fb::Transaction& tr, const QString& sql, const std::vector<fb::Params>& batch);

// Throws when an update or delete of one record found no row.
void requireOneRow(qint64 affected);

// True when `sql` (a SELECT with the parameter :code) returns a row for any
// of `codes`; all read inside `tr`.
bool anyRowFor(fb::Transaction& tr, const QString& sql, const QStringList& codes);

// A column that holds a record's key: the record's own or a reference to it.
struct KeyColumn {
    const char* table;
    const char* column;
};
// Moves a key from `oldKey` to `newKey` inside `tr`: every referencing column
// first, then the record itself, which must exist (else fb::Error).
void moveKey(fb::Transaction& tr, std::initializer_list<KeyColumn> references, KeyColumn owner, const QString& oldKey,
             const QString& newKey);

// Writes the pinyin short code of each name (`update ... set imcode=:p1
// where <code column>=:p2`) as one exact batch, each code once.
void writePinyinCodes(fb::Database& db, const QString& sql,
                      const std::vector<std::pair<QString, QString>>& codesAndNames);

// The same code list without blanks and repeats, trimmed, in the given order.
QStringList cleanCodes(const QStringList& codes);

} // namespace MasterWrites
