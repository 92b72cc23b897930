#pragma once

#include <QString>

namespace fb {
class Database;
}

// One warehouse as the dialog writes it; texts already trimmed.
struct WarehouseRecord {
    QString name;
    QString addr;
    QString keeper;
    QString phone;
    QString note;
    bool enabled = true;
};

// Writes of ZLCKINFO. Bills and stock refer to a warehouse by its name, so a
// warehouse in use cannot be deleted and a rename moves every reference with
// it. Each function runs one transaction and throws fb::Error on a database
// failure, leaving nothing changed.
namespace WarehouseStore {

// Named by a bill header (either side of a transfer) or a stock row.
bool isUsed(fb::Database& db, const QString& name);

void insert(fb::Database& db, const WarehouseRecord& r, const QString& operMan, const QString& now);
void update(fb::Database& db, const WarehouseRecord& r, const QString& operMan, const QString& now);
// False when the warehouse is in use (checked again inside the transaction).
bool remove(fb::Database& db, const QString& name);
// Moves bill headers, transfers (both sides), stock rows and the warehouse
// row itself to the new name, all or nothing.
void rename(fb::Database& db, const QString& oldName, const QString& newName);

} // namespace WarehouseStore
