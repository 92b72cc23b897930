#include "BillGenerator.h"

#include "data/SysSettings.h"
#include "data/fb/Error.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <vector>

namespace bench {

namespace {

// Secondary indexes of BUSBILL; the primary key cannot be switched off.
const char* const kSecondaryIndexes[] = {"IX_BUSBILL_BILLCODE_DESC", "IX_BUSBILL_TYPE_DATE", "IX_BUSBILL_CUSCODE"};

void setIndexesActive(fb::Database& db, bool active)
{
    fb::Transaction tr(db);
    for (const char* name : kSecondaryIndexes)
        fb::execute(tr, QStringLiteral("ALTER INDEX %1 %2")
                            .arg(QLatin1String(name), active ? QStringLiteral("ACTIVE") : QStringLiteral("INACTIVE")));
    tr.commit();
}

// The PSQL loop computes exactly what billRow() computes on the client, so
// both fill methods produce the same table. Inside DML the variables need
// their colon, written as ": name" because the client reads ":name" as one of
// its own named parameters.
QString executeBlockSql(const BillGeneratorOptions& o, qint64 from, qint64 to)
{
    return QStringLiteral(
               "EXECUTE BLOCK AS\n"
               "  DECLARE v_i BIGINT = %1;\n"
               "  DECLARE v_day INTEGER;\n"
               "  DECLARE v_prev INTEGER = -1;\n"
               "  DECLARE v_start BIGINT;\n"
               "  DECLARE v_date DATE;\n"
               "  DECLARE v_ds VARCHAR(8);\n"
               "  DECLARE v_type VARCHAR(2);\n"
               "  DECLARE v_cus INTEGER;\n"
               "  DECLARE v_money NUMERIC(18,4);\n"
               "  DECLARE v_got NUMERIC(18,4);\n"
               "  DECLARE v_code VARCHAR(20);\n"
               "  DECLARE v_man VARCHAR(10);\n"
               "  DECLARE v_cuscode VARCHAR(10);\n"
               "  DECLARE v_cusname VARCHAR(20);\n"
               "  DECLARE v_qty NUMERIC(18,4);\n"
               "  DECLARE v_note VARCHAR(30);\n"
               "  DECLARE v_sh BOOLEAN;\n"
               "BEGIN\n"
               "  WHILE (v_i < %2) DO\n"
               "  BEGIN\n"
               "    v_day = (v_i * %4) / %3;\n"
               "    IF (v_day <> v_prev) THEN\n"
               "    BEGIN\n"
               "      v_prev = v_day;\n"
               // first bill of the day: the smallest i with i * days / n = day
               "      v_start = (CAST(v_day AS BIGINT) * %3 + %4 - 1) / %4;\n"
               "      v_date = DATEADD(v_day DAY TO DATE '%5');\n"
               "      v_ds = EXTRACT(YEAR FROM v_date) || LPAD(CAST(EXTRACT(MONTH FROM v_date) AS VARCHAR(2)), 2, "
               "'0')\n"
               "             || LPAD(CAST(EXTRACT(DAY FROM v_date) AS VARCHAR(2)), 2, '0');\n"
               "    END\n"
               "    v_type = DECODE(MOD(v_i, 4), 0, 'XS', 1, 'XT', 2, 'JH', 'TH');\n"
               "    v_cus = MOD(v_i, 997);\n"
               "    v_money = CAST(MOD(v_i * 7919, 1000000) AS NUMERIC(18,4)) / 100;\n"
               "    v_got = CAST(MOD(v_i * 7919, 1000000) AS NUMERIC(18,4)) / 100 * MOD(v_i, 3) / 2;\n"
               "    v_man = 'BM' || MOD(v_i, 13);\n"
               "    v_cuscode = 'K' || LPAD(CAST(v_cus AS VARCHAR(5)), 5, '0');\n"
               "    v_cusname = 'CUSTOMER ' || v_cus;\n"
               "    v_qty = MOD(v_i, 50) + 1;\n"
               "    v_note = 'bench bill ' || v_i;\n"
               "    v_sh = MOD(v_i, 5) > 0;\n"
               "    v_code = v_type || '.' || v_ds || '-' || LPAD(CAST((v_i - v_start) / 4 + 1 AS VARCHAR(10)), 5, "
               "'0');\n"
               "    INSERT INTO BUSBILL (BILLCODE, DDATE, BILLTYPE, BILLMAN, CUSCODE, CUSNAME, CKNAME, OPERMAN,\n"
               "                         BILLMONEY, BILLQTY, YSMONEY, GETEDMONEY, BILLNOTE, ISSH)\n"
               "    VALUES (: v_code, : v_date, : v_type, : v_man, : v_cuscode, : v_cusname, 'MAIN', 'admin',\n"
               "            : v_money, : v_qty, : v_money, : v_got, : v_note, : v_sh);\n"
               "    v_i = v_i + 1;\n"
               "  END\n"
               "END")
        .arg(from)
        .arg(to)
        .arg(o.bills)
        .arg(o.days)
        .arg(o.firstDay.toString(Qt::ISODate));
}

fb::Params billRow(const BillGeneratorOptions& o, qint64 i)
{
    static const QString kTypes[] = {QStringLiteral("XS"), QStringLiteral("XT"), QStringLiteral("JH"),
                                     QStringLiteral("TH")};
    const qint64 day = i * o.days / o.bills;
    const qint64 start = (day * o.bills + o.days - 1) / o.days;
    const QDate date = o.firstDay.addDays(day);
    const QString& type = kTypes[i % 4];
    const qint64 cus = i % 997;
    const qint64 cents = (i * 7919) % 1000000;
    const Decimal money = Decimal::fromRaw(cents * 100);
    // got = money * (i mod 3) / 2, kept exact at four places like NUMERIC does
    const Decimal got = Decimal::fromRaw(cents * 100 * (i % 3) / 2);
    return {{QStringLiteral("code"), QStringLiteral("%1.%2-%3")
                                         .arg(type, date.toString(QStringLiteral("yyyyMMdd")))
                                         .arg((i - start) / 4 + 1, 5, 10, QLatin1Char('0'))},
            {QStringLiteral("ddate"), date},
            {QStringLiteral("type"), type},
            {QStringLiteral("man"), QStringLiteral("BM%1").arg(i % 13)},
            {QStringLiteral("cus"), QStringLiteral("K%1").arg(cus, 5, 10, QLatin1Char('0'))},
            {QStringLiteral("cusname"), QStringLiteral("CUSTOMER %1").arg(cus)},
            {QStringLiteral("qty"), Decimal::fromRaw((i % 50 + 1) * 10000)},
            {QStringLiteral("money"), money},
            {QStringLiteral("got"), got},
            {QStringLiteral("note"), QStringLiteral("bench bill %1").arg(i)},
            {QStringLiteral("sh"), i % 5 > 0}};
}

void fillByBatch(fb::Database& db, const BillGeneratorOptions& o)
{
    fb::Transaction tr(db);
    fb::Statement insert(
        db,
        QStringLiteral("INSERT INTO BUSBILL (BILLCODE, DDATE, BILLTYPE, BILLMAN, CUSCODE, CUSNAME, CKNAME, OPERMAN, "
                       "BILLMONEY, BILLQTY, YSMONEY, GETEDMONEY, BILLNOTE, ISSH) "
                       "VALUES (:code, :ddate, :type, :man, :cus, :cusname, 'MAIN', 'admin', :money, :qty, :money, "
                       ":got, :note, :sh)"));
    std::vector<fb::Params> rows;
    for (qint64 from = 0; from < o.bills; from += o.chunk) {
        const qint64 to = std::min(o.bills, from + o.chunk);
        rows.clear();
        rows.reserve(to - from);
        for (qint64 i = from; i < to; ++i)
            rows.push_back(billRow(o, i));
        if (insert.executeBatch(tr, rows) != to - from)
            throw fb::Error(QStringLiteral("bill generator: batch stored fewer rows than queued"));
    }
    tr.commit();
}

void fillByExecuteBlock(fb::Database& db, const BillGeneratorOptions& o)
{
    fb::Transaction tr(db);
    for (qint64 from = 0; from < o.bills; from += o.chunk)
        fb::execute(tr, executeBlockSql(o, from, std::min(o.bills, from + o.chunk)));
    tr.commit();
}

} // namespace

void fillBills(fb::Database& db, const BillGeneratorOptions& options, FillMethod method)
{
    setIndexesActive(db, false);
    if (method == FillMethod::Batch)
        fillByBatch(db, options);
    else
        fillByExecuteBlock(db, options);
    // re-activation rebuilds each index from a sorted scan and refreshes its selectivity
    setIndexesActive(db, true);
}

fb::Database attachBills(const QString& file)
{
    return fb::Database::attach(fb::ConnectionParams::embedded(file, SysSettings::readDefaults(QString()).localUser));
}

GeneratedBills ensureBillDatabase(const QString& file, const BillGeneratorOptions& options, FillMethod method)
{
    GeneratedBills out;
    out.file = file;
    if (QFileInfo::exists(file))
        return out;
    QDir().mkpath(QFileInfo(file).absolutePath());
    const QString partial = file + QStringLiteral(".partial");
    QElapsedTimer timer;
    timer.start();
    QFile::remove(partial);
    if (!QFile::copy(QStringLiteral(HOLM_TEMPLATE_DIR "/HolmSale.FDB"), partial))
        throw fb::Error(QStringLiteral("bill generator: cannot copy the template to %1").arg(partial));
    QFile::setPermissions(partial, QFile::ReadOwner | QFile::WriteOwner);
    {
        fb::Database db = attachBills(partial);
        fillBills(db, options, method);
        db.detach();
    }
    if (!QFile::rename(partial, file))
        throw fb::Error(QStringLiteral("bill generator: cannot rename %1").arg(partial));
    out.generated = true;
    out.seconds = timer.nsecsElapsed() / 1e9;
    return out;
}

} // namespace bench
