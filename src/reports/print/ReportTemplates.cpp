/*
 * Reads and writes rows of the REPORTS table, where each template has a name, order number,
 * visibility flag, bill type ordinal and document blob. Reads run in read-only transactions. Each
 * write runs in its own transaction through run and is committed only if the statement does not
 * throw. markPrinted writes to the bill's own header table instead of REPORTS.
 */
#include "reports/print/ReportTemplates.h"

#include "data/fb/Error.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"

#include <QFileInfo>

namespace ReportTemplates {

namespace {

fb::Params nameParam(const QString& name)
{
    return {{QStringLiteral("sName"), name}};
}

// commit is reached only when execute does not throw, so a failed statement is never committed.
void run(fb::Database& db, const QString& sql, const fb::Params& params)
{
    fb::Transaction tr(db);
    fb::execute(tr, sql, params);
    tr.commit();
}

} // namespace

std::vector<Entry> list(fb::Database& db, TBillType type, bool showHidden)
{
    fb::Transaction tr(db, fb::TransactionOptions().setAccess(fb::Access::ReadOnly));
    // When showHidden is set, "1=1" keeps the WHERE clause well-formed for the "AND TYPE" that
    // follows.
    const QString condition = showHidden ? QStringLiteral(" 1=1 ") : QStringLiteral(" ISVISIBLE=TRUE ");
    std::vector<Entry> out;
    for (const fb::Row& r : fb::query(tr,
                                      QStringLiteral("select reportname, orderno, isvisible, type from Reports WHERE")
                                          + condition + QStringLiteral("AND TYPE=:t ORDER BY ORDERNO ASC "),
                                      {{QStringLiteral("t"), BillTypes::ordinal(type)}}))
        out.push_back({r[0].toString(), r[1].isNull() ? 0 : int(r[1].toInt()), !r[2].isNull() && r[2].toBool(),
                       r[3].isNull() ? 0 : int(r[3].toInt())});
    return out;
}

QByteArray document(fb::Database& db, const QString& name)
{
    fb::Transaction tr(db, fb::TransactionOptions().setAccess(fb::Access::ReadOnly));
    const auto row =
        fb::queryOne(tr, QStringLiteral("SELECT ReportOBJ FROM REPORTS WHERE ReportName=:sName"), nameParam(name));
    // A missing row and a null blob both give an empty QByteArray.
    return row && !(*row)[0].isNull() ? (*row)[0].toBytes() : QByteArray();
}

void saveDocument(fb::Database& db, const QString& name, const QByteArray& document)
{
    run(db, QStringLiteral("UPDATE REPORTS SET ReportOBJ=:oReportObj WHERE ReportName=:sName"),
        {{QStringLiteral("oReportObj"), document}, {QStringLiteral("sName"), name}});
}

// Deletion matches both name and type; rename, renumber and setVisible match the name alone.
void remove(fb::Database& db, const QString& name, TBillType type)
{
    run(db, QStringLiteral("delete from reports where reportname=:sname and type=:itype"),
        {{QStringLiteral("sname"), name}, {QStringLiteral("itype"), BillTypes::ordinal(type)}});
}

void rename(fb::Database& db, const QString& name, const QString& newName)
{
    run(db, QStringLiteral("UPDATE REPORTS SET REPORTNAME=:n WHERE REPORTNAME=:sName"),
        {{QStringLiteral("n"), newName}, {QStringLiteral("sName"), name}});
}

void renumber(fb::Database& db, const QString& name, int orderNo)
{
    run(db, QStringLiteral("UPDATE REPORTS SET ORDERNO=:o WHERE REPORTNAME=:sName"),
        {{QStringLiteral("o"), orderNo}, {QStringLiteral("sName"), name}});
}

void setVisible(fb::Database& db, const QString& name, bool visible)
{
    run(db, QStringLiteral("UPDATE REPORTS SET ISVISIBLE=:v WHERE REPORTNAME=:sName"),
        {{QStringLiteral("v"), visible}, {QStringLiteral("sName"), name}});
}

// The check spans every bill type, not just one.
bool nameTaken(fb::Database& db, const QString& name)
{
    fb::Transaction tr(db, fb::TransactionOptions().setAccess(fb::Access::ReadOnly));
    return fb::queryOne(tr, QStringLiteral("SELECT FIRST 1 REPORTNAME FROM REPORTS WHERE REPORTNAME=:sName"),
                        nameParam(name))
        .has_value();
}

// New templates start visible with order number 1.
void add(fb::Database& db, TBillType type, const QString& name, const QByteArray& document)
{
    run(db,
        QStringLiteral("insert into reports(orderno, isvisible, type, reportname, reportobj)"
                       "VALUES(:iorderno, :bisvisible, :itype, :sreportname, :oreportobj)"),
        {{QStringLiteral("iorderno"), 1},
         {QStringLiteral("bisvisible"), true},
         {QStringLiteral("itype"), BillTypes::ordinal(type)},
         {QStringLiteral("sreportname"), name},
         {QStringLiteral("oreportobj"), document}});
}

// Does nothing for types that do not mark printed. The bill code is trimmed before it is matched.
void markPrinted(fb::Database& db, TBillType type, const QString& billCode) noexcept
{
    if (!BillTypes::marksPrinted(type))
        return;
    const auto source = BillTypes::billSource(type);
    if (!source)
        return;
    try {
        run(db, QStringLiteral("UPDATE %1 SET ISPRINT=TRUE WHERE BILLCODE=:c").arg(source->headerTable),
            {{QStringLiteral("c"), billCode.trimmed()}});
    } catch (...) {
        // The printout happened; a flag that cannot be set changes nothing else.
    }
}

// The suffix is checked case-insensitively. Examples: "a.FR3" stays as it is, "a" becomes "a.fr3",
// and "a.xml" becomes "a.xml.fr3".
QString exportFileName(const QString& chosen)
{
    return QFileInfo(chosen).suffix().toLower() == QLatin1String("fr3") ? chosen : chosen + QStringLiteral(".fr3");
}

} // namespace ReportTemplates
