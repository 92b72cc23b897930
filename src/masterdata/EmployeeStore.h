#pragma once

#include <QDate>
#include <QString>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace fb {
class Database;
}

// One employee as the dialog writes it; texts already trimmed. The sex is
// stored in the one spelling sexWord() gives.
struct EmployeeRecord {
    QString code;
    QString name;
    QString sex;
    QString phone;
    QString addr;
    QDate inDate;
    QString note;
    bool employed = true;
    int classId = 0;
    QString imCode;
};

// Writes of ZLEMPLOYEE. Bills name employees by name only, so nothing else
// follows a change and an employee can always be deleted. Each function runs
// one transaction and throws fb::Error on a database failure.
//
// The table has no key (and account sets already in use keep their tables),
// so a code is kept unique here: an insert or a code change reserves the
// table for writing, checks the code again and only then writes, so two
// workstations saving at the same moment never store one code twice.
namespace EmployeeStore {

// The sex as stored: "男性" or "女性". Employee sheets imported with the
// template's spelling "男姓" / "女姓" are read as the same two words; any
// other text comes back trimmed as it is.
QString sexWord(const QString& text);

// Stores a new employee and returns the code it got: `nextCode`, when given,
// is asked for the code once the table is reserved (automatic codes), else
// r.code is used. Nothing is stored (nullopt) when that code is already held
// or nextCode gives none.
std::optional<QString> insert(fb::Database& db, const EmployeeRecord& r, const QString& operMan, const QString& now,
                              const std::function<QString()>& nextCode = {});
// Updates the employee stored under oldCode. A code already held by another
// employee is refused: false, nothing written. Account sets written before
// codes were kept unique may hold a code twice; only one row is changed.
bool update(fb::Database& db, const QString& oldCode, const EmployeeRecord& r, const QString& operMan,
            const QString& now);
// Deletes one employee with this code (one row, as for update).
void remove(fb::Database& db, const QString& code);
// IMCODE := the pinyin short code of the name, for each (code, name).
void writePinyinCodes(fb::Database& db, const std::vector<std::pair<QString, QString>>& codesAndNames);

} // namespace EmployeeStore
