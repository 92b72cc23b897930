#pragma once

#include <QDate>
#include <QString>
#include <utility>
#include <vector>

namespace fb { class Database; }

// One employee as the dialog writes it; texts already trimmed.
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
namespace EmployeeStore {

void insert(fb::Database& db, const EmployeeRecord& r, const QString& operMan, const QString& now);
// Updates the employee stored under oldCode. The table has no key, so a code
// already held by another employee is refused here: false, nothing written.
bool update(fb::Database& db, const QString& oldCode, const EmployeeRecord& r, const QString& operMan,
            const QString& now);
void remove(fb::Database& db, const QString& code);
// IMCODE := the pinyin short code of the name, for each (code, name).
void writePinyinCodes(fb::Database& db, const std::vector<std::pair<QString, QString>>& codesAndNames);

} // namespace EmployeeStore
