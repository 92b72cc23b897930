#pragma once

#include "data/Decimal.h"

#include <QString>

namespace fb {
class Database;
}

// One settlement account as the dialog writes it; texts already trimmed.
struct BankRecord {
    QString code;
    QString name;
    QString note;
    Decimal initMoney; // already rounded to the money format
    bool enabled = true;
};

// Writes of ZLBANK. Money bills refer to an account by its code, so an
// account in use cannot be deleted and a code change moves every reference
// with it. BANKMONEY belongs to the money bills: created 0, never written
// here afterwards. Each function runs one transaction and throws fb::Error on
// a database failure, leaving nothing changed.
namespace BankStore {

// Named by an advance, an income/expense entry or a receipt/payment.
bool isUsed(fb::Database& db, const QString& code);

void insert(fb::Database& db, const BankRecord& r, const QString& operMan, const QString& now);
void update(fb::Database& db, const BankRecord& r, const QString& operMan, const QString& now);
// False when the account is in use (checked again inside the transaction).
bool remove(fb::Database& db, const QString& code);
// Moves the money bills and the account row to the new code, all or nothing.
void changeCode(fb::Database& db, const QString& oldCode, const QString& newCode);

} // namespace BankStore
