#pragma once

#include "reports/print/BillType.h"

#include <QByteArray>
#include <QString>
#include <vector>

namespace fb {
class Database;
}

// The print templates of REPORTS. Every call runs in a transaction of its
// own; database errors come as fb::Error.
namespace ReportTemplates {

struct Entry {
    QString name;
    int orderNo = 0;
    bool visible = true;
    int type = 0;
};

// The templates of one kind by ORDERNO; hidden ones only when asked.
std::vector<Entry> list(fb::Database& db, TBillType type, bool showHidden);

// The stored document; empty when there is no such template.
QByteArray document(fb::Database& db, const QString& name);
void saveDocument(fb::Database& db, const QString& name, const QByteArray& document);

void remove(fb::Database& db, const QString& name, TBillType type);
void rename(fb::Database& db, const QString& name, const QString& newName);
void renumber(fb::Database& db, const QString& name, int orderNo);
void setVisible(fb::Database& db, const QString& name, bool visible);

// Template names are unique across all kinds.
bool nameTaken(fb::Database& db, const QString& name);
// A new visible template of the kind, order 1.
void add(fb::Database& db, TBillType type, const QString& name, const QByteArray& document);

// Sets ISPRINT on the printed bill for the kinds that keep it; a failure is
// ignored (the printout has happened either way).
void markPrinted(fb::Database& db, TBillType type, const QString& billCode) noexcept;

// A file name for an exported template: ".fr3" appended unless it ends so.
QString exportFileName(const QString& chosen);

} // namespace ReportTemplates
