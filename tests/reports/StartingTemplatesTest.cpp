// The print templates every new account set starts with (templates/reports):
// the manifest, the template database built from it, and each template laid
// out over the data its print kind binds: for the bills the rows their
// tables really hold, for the reports the columns of their queries.

#include "ReportFixtures.h"
#include "common/Common.h"
#include "data/fb/Statement.h"
#include "masterdata/LabelRows.h"
#include "reports/engine/ReportError.h"
#include "reports/engine/ReportExport.h"
#include "reports/engine/ReportLayout.h"
#include "reports/engine/ReportXml.h"
#include "reports/print/BillType.h"
#include "reports/print/ReportTemplates.h"
#include "support/TestDataModule.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

// HOLM_SOURCE_DIR is pasted into the literal, so the templates are read from the source tree
// rather than from an installed copy.
const QString kFolder = QStringLiteral(HOLM_SOURCE_DIR "/templates/reports");
const QString kCompany = QStringLiteral("禾岚商贸有限公司");

// One manifest line. A kind of -1 marks a line that did not split into exactly four fields, and
// such a line then fails the kind check in the manifest test.
struct ManifestRow {
    int kind = -1;
    int order = 0;
    QString name;
    QString file;
};

// The manifest as the template builder reads it: tab-separated, blank lines
// and "#" comments skipped.
std::vector<ManifestRow> manifest()
{
    // A missing or unreadable manifest gives an empty list, which the tests assert against.
    std::vector<ManifestRow> rows;
    QFile file(QDir(kFolder).filePath(QStringLiteral("templates.tsv")));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return rows;
    while (!file.atEnd()) {
        // Lines are trimmed before the checks, so indented comments still count as comments. Kind
        // and order go through toInt, which yields 0 for non-numbers, and the name and file are
        // trimmed once more after the split.
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const QStringList f = line.split(u'\t');
        ManifestRow row;
        if (f.size() == 4) {
            row.kind = f[0].toInt();
            row.order = f[1].toInt();
            row.name = f[2].trimmed();
            row.file = f[3].trimmed();
        }
        rows.push_back(row);
    }
    return rows;
}

// The file name is relative to the templates folder. An unreadable file gives empty bytes, which
// the manifest test rejects.
QByteArray document(const ManifestRow& row)
{
    return readFile(QDir(kFolder).filePath(row.file));
}

// The 23 kinds that must each have at least one starting template. The tests compare them by
// ordinal, because the manifest and the REPORTS table store kinds as integers.
const std::vector<TBillType> kPrintedKinds = {
    TBillType::btSXCH,        TBillType::btSXSK,        TBillType::btNotGetMoney,
    TBillType::btDaySale,     TBillType::btMonthSale,   TBillType::btYearSale,
    TBillType::btEmpSum,      TBillType::btKhSum,       TBillType::btBillLRSum,
    TBillType::btSpLRSum,     TBillType::btBarCodeBySn, TBillType::btSXTH,
    TBillType::btCKJH,        TBillType::btCKTH,        TBillType::btSPRK,
    TBillType::btSPCK,        TBillType::btKCPD,        TBillType::btCKDB,
    TBillType::btViewStock,   TBillType::btInOutDetail, TBillType::btInOutDetailByUnit,
    TBillType::btNotPayMoney, TBillType::btJHFK};

// A linear search over kPrintedKinds, comparing ordinals.
bool isPrinted(int kind)
{
    for (TBillType t : kPrintedKinds)
        if (BillTypes::ordinal(t) == kind)
            return true;
    return false;
}

// The variables the print screen defines.
void defineVariables(ReportData& data)
{
    // SumRow is fixed at 10, while RecordCount reads the current details. That is why both
    // builders call this only after their details are filled.
    data.variables.define(kUserVariables, QStringLiteral("SumRow"), 10);
    data.variables.define(kUserVariables, QStringLiteral("RecordCount"), static_cast<int>(data.details.size()));
    data.variables.define(kUserVariables, QStringLiteral("dBeginDate"), QDate(2024, 3, 1));
    data.variables.define(kUserVariables, QStringLiteral("dEndDate"), QDate(2024, 3, 31));
    // The URL and note are defined with empty values, so templates that refer to them find the
    // variables present and blank.
    const std::pair<const char*, QString> company[] = {{"CompanyName", kCompany},
                                                       {"CompanyPhone", QStringLiteral("0571-88886666")},
                                                       {"CompanyFax", QStringLiteral("0571-88886667")},
                                                       {"CompanyMan", QStringLiteral("王经理")},
                                                       {"CompanyEmail", QStringLiteral("shop@example.com")},
                                                       {"CompanyAddress", QStringLiteral("杭州市西湖区文三路1号")},
                                                       {"CompanyURL", QString()},
                                                       {"ComPanyYB", QStringLiteral("310000")},
                                                       {"CompanyNote", QString()}};
    for (const auto& [name, value] : company)
        data.variables.define(kCompanyVariables, QString::fromLatin1(name), value);
    // Every depot id resolves to the same name, so any template that looks a depot up gets a fixed
    // answer.
    data.setDepotNameLookup([](qint64) { return QStringLiteral("门市部"); });
}

// ------------------------------------------------------------ bill kinds

struct BillSample {
    TBillType type;
    QString code;
};

// One bill of every printed bill kind, with three lines where the kind has
// lines, written to the account set as the entry screens write them.
const BillSample kBills[] = {{TBillType::btSXCH, "XS.20240305-00001"}, {TBillType::btSXTH, "XT.20240305-00001"},
                             {TBillType::btCKJH, "JH.20240305-00001"}, {TBillType::btCKTH, "TH.20240305-00001"},
                             {TBillType::btSPRK, "RK.20240305-00001"}, {TBillType::btSPCK, "CK.20240305-00001"},
                             {TBillType::btKCPD, "PD.20240305-00001"}, {TBillType::btCKDB, "DB.20240305-00001"},
                             {TBillType::btSXSK, "SK.20240305-00001"}, {TBillType::btJHFK, "FK.20240305-00001"}};

// Builds a trade bill (sales, returns, purchases) whose kind is the code's first two letters. Line
// i has quantity i at 12.5 less 10%, so its money is 11.25×i. Three lines total 67.50 with
// quantity 6 = 3×4/2. The header's amount due, YSMONEY, is that total minus the 0.50 discount in
// YHMONEY.
void addTradeBill(TestDataModule& t, const QString& code, int lines)
{
    const QString kind = code.left(2);
    Decimal total;
    for (int i = 1; i <= lines; ++i) {
        const Decimal qty = Decimal::fromInt(i);
        const Decimal price = Decimal::parse(u"12.5");
        const Decimal money = qty * price * Decimal::parse(u"0.9");
        total += money;
        t.exec(
            "INSERT INTO BUSBILL_2 (BILLCODE, SPCODE, SPNAME, SPKG, SPDW, SPPINPAI, SPCOLOR, SPSN, SPPRICE, SPQTY, "
            "JK, JKPRICE, SPMONEY, SH, SPNOTE, SPINPRICE, SPINMONEY) VALUES (:b, :c, :n, '500ml', '瓶', '禾岚', '红', "
            ":sn, :p, :q, 0.9, :jp, :m, :sh, '', 8, :im)",
            {{"b", code},
             {"c", QStringLiteral("S%1").arg(i, 5, 10, QLatin1Char('0'))},
             {"n", QStringLiteral("矿泉水%1号").arg(i)},
             {"sn", QStringLiteral("69012345%1").arg(i, 5, 10, QLatin1Char('0'))},
             {"p", price},
             {"q", qty},
             {"jp", price * Decimal::parse(u"0.9")},
             {"m", money},
             {"sh", i},
             {"im", qty * Decimal::fromInt(8)}});
    }
    t.exec("INSERT INTO BUSBILL (BILLCODE, BILLTYPE, DDATE, BILLMAN, CUSCODE, CUSNAME, CUSADDR, CUSPHONE, CUSMAN, "
           "BILLMONEY, BILLQTY, YHMONEY, YSMONEY, GETEDMONEY, BILLNOTE, ISSH, ISPRINT, OPERMAN, MONEYTYPE, SHTYPE, "
           "CKNAME, ISOVER) VALUES (:b, :k, '2024-03-05', '李四', 'K001', '张三商行', '杭州市上城区解放路8号', "
           "'13800001111', '张三', :m, :q, 0.5, :ys, 0, '请于月底前结清', FALSE, FALSE, 'admin', '现金', '送货上门', "
           "'总仓', FALSE)",
           {{"b", code},
            {"k", kind},
            {"m", total},
            {"q", Decimal::fromInt(lines * (lines + 1) / 2)},
            {"ys", total - Decimal::parse(u"0.5")}});
}

// The code's prefix picks the table: PD stocktakes and DB transfers have their own, and every
// other prefix, here RK and CK, goes to RKBILL with the prefix as its BILLTYPE. The three lines
// have quantity 1 to 3 at price 3, which makes the headers' fixed 18 and 6 agree with them.
void addStockBill(TestDataModule& t, const QString& code)
{
    const QString kind = code.left(2);
    const QString table = kind == "PD" ? "PDBILL" : kind == "DB" ? "DBBILL" : "RKBILL";
    for (int i = 1; i <= 3; ++i) {
        const fb::Params line = {{"b", code},
                                 {"c", QStringLiteral("S0000%1").arg(i)},
                                 {"n", QStringLiteral("饼干%1").arg(i)},
                                 {"q", Decimal::fromInt(i)},
                                 {"sh", i}};
        if (kind == "PD") {
            // A stocktake line holds system quantity 10 and counted quantity 10 + q, with SPQTY
            // storing the difference q. The differences therefore sum to 6.
            t.exec("INSERT INTO PDBILL_2 (BILLCODE, SPCODE, SPNAME, SPKG, SPDW, SPSYSQTY, SPPDQTY, SPQTY, SH) "
                   "VALUES (:b, :c, :n, '200g', '包', 10, 10 + :q, :q, :sh)",
                   line);
        } else {
            // Only the table name is substituted into the text. The values still go in as named
            // parameters.
            t.exec(
                QStringLiteral("INSERT INTO %1_2 (BILLCODE, SPCODE, SPNAME, SPKG, SPDW, SPPRICE, SPQTY, SPMONEY, SH) "
                               "VALUES (:b, :c, :n, '200g', '包', 3, :q, 3 * :q, :sh)")
                    .arg(table),
                line);
        }
    }
    if (kind == "PD")
        t.exec("INSERT INTO PDBILL (BILLCODE, DDATE, BILLMAN, CKNAME, ISSH, ISPRINT, OPERMAN) "
               "VALUES (:b, '2024-03-05', '李四', '总仓', FALSE, FALSE, 'admin')",
               {{"b", code}});
    else if (kind == "DB")
        t.exec("INSERT INTO DBBILL (BILLCODE, DDATE, BILLMAN, OUTCK, INCK, BILLMONEY, BILLQTY, ISSH, ISPRINT, OPERMAN) "
               "VALUES (:b, '2024-03-05', '李四', '总仓', '门店', 18, 6, FALSE, FALSE, 'admin')",
               {{"b", code}});
    else
        t.exec(
            "INSERT INTO RKBILL (BILLCODE, BILLTYPE, DDATE, BILLMAN, CUSNAME, INOUTTYPE, CKNAME, BILLMONEY, BILLQTY, "
            "ISSH, ISPRINT, OPERMAN) VALUES (:b, :k, '2024-03-05', '李四', '张三商行', '赠品', '总仓', 18, 6, FALSE, "
            "FALSE, 'admin')",
            {{"b", code}, {"k", kind}});
}

// A receipt or payment: one header of 1234.50, with BILLTYPE 1 for SK codes and 2 otherwise, plus
// one line settling the first sales bill.
void addMoneyBill(TestDataModule& t, const QString& code)
{
    t.exec(
        "INSERT INTO SKFKBILL (BILLCODE, BILLTYPE, DDATE, BILLMAN, CUSCODE, CUSNAME, BANKCODE, BANKNAME, BILLMONEY, "
        "YSYF, ISSH, OPERMAN, BILLNOTE) VALUES (:b, :k, '2024-03-05', '李四', 'K001', '张三商行', 'B01', '工商银行', "
        "1234.5, FALSE, FALSE, 'admin', '三月货款')",
        {{"b", code}, {"k", code.startsWith("SK") ? 1 : 2}});
    t.exec("INSERT INTO SKFKBILL_2 (BILLCODE, BUSBILLCODE, BILLTYPE, GETEDMONEY, GETNOTE, SH) "
           "VALUES (:b, 'XS.20240305-00001', '销售送货单', 1234.5, '', 1)",
           {{"b", code}});
}

// Dispatches on the code's prefix. The lines argument only reaches trade bills, and stock bills
// always get three lines.
void addBill(TestDataModule& t, const BillSample& bill, int lines = 3)
{
    const QString kind = bill.code.left(2);
    if (kind == "XS" || kind == "XT" || kind == "JH" || kind == "TH")
        addTradeBill(t, bill.code, lines);
    else if (kind == "SK" || kind == "FK")
        addMoneyBill(t, bill.code);
    else
        addStockBill(t, bill.code);
}

// What the print screen binds for a bill: its header row and its lines, or
// the header row as both sources where the kind has no lines query.
ReportData billReportData(TestDataModule& t, TBillType type, const QString& code)
{
    // For a kind with no bill source this returns empty data without variables, which makes the
    // caller's master check fail.
    const std::optional<BillTypes::BillSource> source = BillTypes::billSource(type);
    ReportData data;
    if (!source)
        return data;
    fb::Transaction tr(t.db());
    // SELECT * exposes every column of the header table to the templates. If no header is found,
    // the master stays empty.
    const auto header = fb::queryOne(
        tr, QStringLiteral("SELECT * FROM %1 WHERE BILLCODE=:sCode").arg(source->headerTable), {{"sCode", code}});
    if (header)
        data.master = ReportRecord::fromRow(*header);
    // Where the kind has no lines query, the header row becomes the only detail record, and only
    // if it was found.
    if (source->linesSql.isEmpty()) {
        if (header)
            data.details.push_back(data.master);
    } else {
        for (const fb::Row& row : fb::query(tr, source->linesSql, {{"sCode", code}}))
            data.details.push_back(ReportRecord::fromRow(row));
    }
    // The transaction is committed before the variables are defined, because RecordCount needs the
    // finished details.
    tr.commit();
    defineVariables(data);
    return data;
}

// ------------------------------------------------------------ report kinds

// The columns of the report queries, as their screens select them.
struct ReportColumns {
    TBillType type;
    QStringList columns;
};

// Columns of the outstanding-balance statements, shared by the receivable and payable kinds.
const QStringList kStatement = {"CUSCODE", "CUSNAME", "BILLMONEY", "YHMONEY", "YSMONEY", "GETEDMONEY", "NOGETMONEY"};
const QStringList kPeriodSales = {"DDATE",    "SPCODE",  "SPNAME", "SPKG",  "SPDW",
                                  "SPPINPAI", "SPCOLOR", "SPSN",   "SPQTY", "SPMONEY"};
const QStringList kBillSums = {"BILLMONEY", "BILLQTY", "YHMONEY", "YSMONEY", "GETEDMONEY"};

// One entry per report kind, with the columns its screen's query selects. The data built from
// these entries holds exactly those columns.
const ReportColumns kReports[] = {
    {TBillType::btNotGetMoney, kStatement},
    {TBillType::btNotPayMoney, kStatement},
    {TBillType::btDaySale, kPeriodSales},
    {TBillType::btMonthSale, kPeriodSales},
    {TBillType::btYearSale, kPeriodSales},
    {TBillType::btEmpSum, QStringList{"BILLMAN"} + kBillSums},
    {TBillType::btKhSum, QStringList{"CUSCODE", "CUSNAME"} + kBillSums},
    {TBillType::btBillLRSum,
     {"BILLCODE", "DDATE", "CUSCODE", "CUSNAME", "BILLMAN", "BILLMONEY", "YHMONEY", "YSMONEY", "SPINMONEY", "MYMONEY"}},
    {TBillType::btSpLRSum,
     {"DDATE",   "BILLCODE", "CUSCODE", "CUSNAME", "BILLMAN", "SPCODE",  "SPNAME",  "SPKG",    "SPDW",      "SPPINPAI",
      "SPCOLOR", "SPSN",     "SPQTY",   "SPPRICE", "JK",      "JKPRICE", "SPMONEY", "MYPRICE", "SPINMONEY", "MYMONEY"}},
    {TBillType::btViewStock,
     {"SPNOTE", "SPSTATE", "IMCODE", "CKNAME", "SPCOLOR", "SPPINPAI", "SPLOW", "SPHI", "SPSN", "SPCODE", "SPNAME",
      "SPKG", "SPDW", "SPQTY", "SPPRICE", "SPMONEY"}},
    {TBillType::btInOutDetail,
     {"CKNAME", "BILLCODE", "DDATE", "BILLMAN", "STYPE", "ISSH", "SPQTY", "SPCODE", "SPNAME", "SPKG", "SPDW", "SPCOLOR",
      "SPPINPAI", "SPSN"}},
    {TBillType::btInOutDetailByUnit,
     {"CKNAME",  "BILLCODE", "CUSCODE", "CUSNAME", "DBILLCODE", "MYBILLCODE", "DDATE",    "BILLMAN",
      "STYPE",   "ISSH",     "SHMAN",   "SPQTY",   "SPCODE",    "SPNAME",     "SPPRICE",  "JK",
      "JKPRICE", "SPMONEY",  "SPNOTE",  "SPKG",    "SPDW",      "SPCOLOR",    "SPPINPAI", "SPSN"}},
};

// Columns filled with decimal values by sampleValue. Every other column gets text, a boolean or a
// date.
const QStringList kNumberColumns = {"BILLMONEY", "YHMONEY", "YSMONEY",   "GETEDMONEY", "NOGETMONEY", "BILLQTY",
                                    "SPQTY",     "SPMONEY", "SPINMONEY", "MYMONEY",    "SPPRICE",    "JK",
                                    "JKPRICE",   "MYPRICE", "SPLOW",     "SPHI"};

// For row 2: BILLMONEY gives 20.25, ISSH gives false, CUSNAME gives "cusname-2". DDATE is a
// year-month or year string for the monthly and yearly sales kinds, and otherwise a date whose day
// is the row number, which holds only while rows stay within 1 to 31. No value comes out empty.
fb::Value sampleValue(TBillType type, const QString& column, int row)
{
    if (kNumberColumns.contains(column))
        return Decimal::fromInt(row * 10) + Decimal::parse(u"0.25");
    if (column == "ISSH" || column == "SPSTATE")
        return row % 2 == 1;
    if (column == "DDATE") {
        if (type == TBillType::btMonthSale)
            return QStringLiteral("2024-03");
        if (type == TBillType::btYearSale)
            return QStringLiteral("2024");
        return QDate(2024, 3, row);
    }
    return QStringLiteral("%1-%2").arg(column.toLower()).arg(row);
}

// The one data set of a report, serving as both sources.
ReportData reportReportData(const ReportColumns& report, int rows)
{
    // With no rows there are no details and the master stays empty, but the variables are still
    // defined, with RecordCount 0.
    ReportData data;
    for (int i = 1; i <= rows; ++i) {
        ReportRecord record;
        for (const QString& column : report.columns)
            record.set(column, sampleValue(report.type, column, i));
        data.details.push_back(record);
    }
    // The master is a copy of the first row, so fields bound to the header read the same columns.
    if (!data.details.empty())
        data.master = data.details.front();
    defineVariables(data);
    return data;
}

// Goods i gets barcode 690100000 followed by i padded to four digits, so goods 1 gets
// 6901000000001. Every goods is priced 2.50.
ReportData labelData(int goods)
{
    LabelSelection selection;
    std::vector<LabelGoods> chosen;
    for (int i = 1; i <= goods; ++i)
        chosen.push_back({QStringLiteral("S%1").arg(i), QStringLiteral("纯净水%1").arg(i), QStringLiteral("550ml"),
                          QStringLiteral("禾岚"), QStringLiteral("蓝"), QStringLiteral("瓶"),
                          QStringLiteral("690100000%1").arg(i, 4, 10, QLatin1Char('0')), Decimal::parse(u"2.5"),
                          QString(), 1});
    selection.add(chosen);
    // Three copies of the first goods turn 30 goods into 32 label rows.
    selection.setQuantity(0, 3);
    ReportData data = labelReportData(selection.printRows());
    defineVariables(data);
    return data;
}

// Rows are counted as distinct detail band instances across all pages, so a row with several cells
// counts once. A row that places no element is not counted.
int detailRowsPrinted(const PreparedReport& report)
{
    std::set<int> instances;
    for (const PreparedPage& page : report.pages)
        for (const PlacedElement& e : page.elements)
            if (e.band == BandKind::Detail)
                instances.insert(e.bandInstance);
    return static_cast<int>(instances.size());
}

// True only when some text on that page equals the whole string.
bool pageHas(const PreparedReport& report, int page, const QString& text)
{
    return report.texts(page).contains(text);
}

// True when any text on any page contains the part.
bool anyTextContains(const PreparedReport& report, const QString& part)
{
    for (int p = 0; p < report.pageCount(); ++p)
        for (const QString& text : report.texts(p))
            if (text.contains(part))
                return true;
    return false;
}

int pdfPages(const QByteArray& pdf)
{
    return static_cast<int>(pdf.count("/Type /Page\n") + pdf.count("/Type /Page ") + pdf.count("/Type /Page/")
                            + pdf.count("/Type /Page>"));
}

// ------------------------------------------------------------ the manifest

TEST(StartingTemplates, ManifestListsReadableTemplatesOfEveryPrintedKindUnderUniqueNames)
{
    const std::vector<ManifestRow> rows = manifest();
    ASSERT_FALSE(rows.empty());
    std::set<QString> names;
    std::set<int> kinds;
    for (const ManifestRow& row : rows) {
        SCOPED_TRACE(row.file.toStdString());
        // A line that did not split into four fields carries kind -1 and fails here.
        EXPECT_TRUE(isPrinted(row.kind)) << "kind " << row.kind;
        EXPECT_GT(row.order, 0);
        EXPECT_TRUE(names.insert(row.name).second) << "name used twice: " << row.name.toStdString();
        EXPECT_TRUE(row.file.endsWith(QStringLiteral(".fr3")));
        // The file name is checked character by character for ASCII.
        for (const QChar c : row.file)
            EXPECT_LT(c.unicode(), 128) << "file names stay ASCII";
        const QByteArray doc = document(row);
        ASSERT_FALSE(doc.isEmpty());
        // A parse error is recorded rather than aborting, so the remaining rows are still checked.
        try {
            const ReportTemplate report = parseReportTemplate(doc);
            EXPECT_EQ(report.name, row.name);
            // The template must have a detail or master band, or it would print nothing.
            EXPECT_TRUE(report.band(BandKind::Detail) || report.band(BandKind::Master)) << "prints nothing";
        } catch (const ReportError& e) {
            ADD_FAILURE() << e.message().toStdString();
        }
        kinds.insert(row.kind);
    }
    // Each printed kind must appear among the manifest's kinds.
    for (TBillType t : kPrintedKinds)
        EXPECT_TRUE(kinds.count(BillTypes::ordinal(t))) << "no template for kind " << BillTypes::ordinal(t);
}

TEST(StartingTemplates, EveryNewAccountSetHoldsThemVisibleUnderTheirKind)
{
    TestDataModule t;
    // A fresh test data module stands for a new account set. Its REPORTS rows are read back by
    // name, and every one must be visible.
    std::map<QString, std::pair<int, QByteArray>> stored;
    {
        fb::Transaction tr(t.db());
        const QString sql = QStringLiteral("SELECT REPORTNAME, \"TYPE\", REPORTOBJ, ISVISIBLE FROM REPORTS");
        for (const fb::Row& r : fb::query(tr, sql)) {
            EXPECT_TRUE(r[3].toBool());
            stored[r[0].toString()] = {static_cast<int>(r[1].toInt()), r[2].toBytes()};
        }
        tr.commit();
    }
    const std::vector<ManifestRow> rows = manifest();
    // The equal size rules out extra stored templates. Names are unique (checked above), so a
    // matching name then means the stored kind and bytes must equal the manifest's.
    EXPECT_EQ(stored.size(), rows.size());
    for (const ManifestRow& row : rows) {
        SCOPED_TRACE(row.name.toStdString());
        ASSERT_TRUE(stored.count(row.name));
        EXPECT_EQ(stored[row.name].first, row.kind);
        EXPECT_EQ(stored[row.name].second, document(row));
    }
    // Listing without hidden templates must find at least one for each kind.
    for (TBillType type : kPrintedKinds)
        EXPECT_FALSE(ReportTemplates::list(t.db(), type, false).empty()) << BillTypes::ordinal(type);
}

// ------------------------------------------------------------ laid out over their data

class StartingTemplateLayout : public ::testing::Test {
protected:
    // Every template of the manifest for `type`, prepared over `data`.
    std::vector<std::pair<ManifestRow, PreparedReport>> prepareAll(TBillType type, const ReportData& data)
    {
        // Parses and prepares each manifest template of the given kind over the same data. A
        // template that throws is recorded as a failure and skipped, so the others still run.
        std::vector<std::pair<ManifestRow, PreparedReport>> out;
        for (const ManifestRow& row : manifest()) {
            if (row.kind != BillTypes::ordinal(type))
                continue;
            try {
                out.emplace_back(row, prepareReport(parseReportTemplate(document(row)), data));
            } catch (const ReportError& e) {
                ADD_FAILURE() << row.file.toStdString() << ": " << e.message().toStdString();
            }
        }
        // A kind with no working template fails here, even when every parse succeeded.
        EXPECT_FALSE(out.empty()) << "kind " << BillTypes::ordinal(type);
        return out;
    }

    // What every list-like printout shows: the company as title, every line
    // once and the page numbers on every page.
    void expectCommonLayout(const ManifestRow& row, const PreparedReport& report, int lines)
    {
        SCOPED_TRACE(row.file.toStdString());
        ASSERT_GT(report.pageCount(), 0);
        // The title on the first page must equal the company name that defineVariables supplies.
        EXPECT_EQ(textNamed(report, 0, "title"), kCompany);
        EXPECT_EQ(detailRowsPrinted(report), lines);
        // Every page's pageNo text carries its 1-based number and the total page count, so page 2
        // of 3 fills in 2 and 3.
        for (int p = 0; p < report.pageCount(); ++p)
            EXPECT_EQ(textNamed(report, p, "pageNo"),
                      QStringLiteral("第%1页/共%2页").arg(p + 1).arg(report.pageCount()));
    }
};

TEST_F(StartingTemplateLayout, BillTemplatesPrintTheBillsTheirTablesHold)
{
    TestDataModule t;
    // All ten bills are stored before any is printed, so each template has to pick out its own
    // bill by code.
    for (const BillSample& bill : kBills)
        addBill(t, bill);
    for (const BillSample& bill : kBills) {
        const ReportData data = billReportData(t, bill.type, bill.code);
        ASSERT_FALSE(data.master.isEmpty()) << bill.code.toStdString();
        for (const auto& [row, report] : prepareAll(bill.type, data)) {
            SCOPED_TRACE(row.file.toStdString());
            // Receipts and payments print only their header, so no detail rows are expected; the
            // other bills print their three lines.
            const bool moneyBill = bill.type == TBillType::btSXSK || bill.type == TBillType::btJHFK;
            expectCommonLayout(row, report, moneyBill ? 0 : 3);
            EXPECT_TRUE(anyTextContains(report, bill.code)) << "the bill number";
            EXPECT_TRUE(anyTextContains(report, "2024-03-05")) << "the bill date";
            if (moneyBill) {
                // The amount in words for 1234.50.
                EXPECT_EQ(textNamed(report, 0, "words"), "壹仟贰佰叁拾肆元伍角零分");
            }
            if (bill.type == TBillType::btSPRK || bill.type == TBillType::btSPCK) {
                // The stock bills' total of 18 in words.
                EXPECT_EQ(textNamed(report, 0, "words"), "金额合计（大写）：壹拾捌元零角零分");
            }
            if (bill.type == TBillType::btKCPD) {
                EXPECT_EQ(textNamed(report, 0, "sumSPQTY"), "6"); // the differences 1 + 2 + 3
            }
        }
    }
}

TEST_F(StartingTemplateLayout, ReceiptsPrintTheSameFromTheirListAndWithTheirLines)
{
    // From the entry screen the lines of the receipt come along; the
    // templates print the header alone either way.
    TestDataModule t;
    // kBills[8] is the SK receipt.
    addBill(t, kBills[8]);
    ReportData data = billReportData(t, TBillType::btSXSK, kBills[8].code);
    fb::Transaction tr(t.db());
    data.details.clear();
    // The receipt's own lines replace the header-as-detail record that billReportData added.
    for (const fb::Row& row : fb::query(tr, "SELECT * FROM SKFKBILL_2 WHERE BILLCODE=:c", {{"c", kBills[8].code}}))
        data.details.push_back(ReportRecord::fromRow(row));
    tr.commit();
    for (const auto& [row, report] : prepareAll(TBillType::btSXSK, data))
        EXPECT_EQ(textNamed(report, 0, "amount"), "￥1234.50") << row.file.toStdString();
}

TEST_F(StartingTemplateLayout, ReportTemplatesPrintTheColumnsOfTheirQueries)
{
    for (const ReportColumns& columns : kReports) {
        // Zero rows checks that an empty report still has its title and page numbers, with no
        // detail rows.
        for (const int rows : {0, 5}) {
            const ReportData data = reportReportData(columns, rows);
            for (const auto& [row, report] : prepareAll(columns.type, data)) {
                expectCommonLayout(row, report, rows);
                if (rows == 0)
                    continue;
                SCOPED_TRACE(row.file.toStdString());
                // every column printed is one the query fills
                for (const PlacedElement& e : report.pages[0].elements) {
                    if (e.band == BandKind::Detail && e.element.kind == ElementKind::Text) {
                        EXPECT_FALSE(e.text.isEmpty()) << e.element.name.toStdString();
                    }
                }
                if (columns.type != TBillType::btViewStock) {
                    // The period line is built from the begin and end date variables. The stock
                    // view prints no period.
                    EXPECT_TRUE(pageHas(report, 0, "统计期间：2024-03-01 至 2024-03-31"));
                }
            }
        }
    }
}

TEST_F(StartingTemplateLayout, LabelTemplatesPrintOneBarcodeOfTheGoodsBarcodePerLabel)
{
    const ReportData data = labelData(30); // the first goods three times: 32 labels
    ASSERT_EQ(data.details.size(), 32u);
    for (const auto& [row, report] : prepareAll(TBillType::btBarCodeBySn, data)) {
        SCOPED_TRACE(row.file.toStdString());
        const ReportTemplate tpl = parseReportTemplate(document(row));
        ASSERT_NE(tpl.band(BandKind::Detail), nullptr);
        // Labels sit several across, in more than one detail column.
        EXPECT_GT(tpl.band(BandKind::Detail)->columns, 1);
        QStringList codes, prices;
        for (const PreparedPage& page : report.pages)
            for (const PlacedElement& e : page.elements) {
                if (e.element.kind == ElementKind::Barcode) {
                    EXPECT_EQ(e.element.barcode, BarcodeType::Code128);
                    codes << e.text;
                }
                if (e.element.name == "price")
                    prices << e.text;
            }
        ASSERT_EQ(codes.size(), 32);
        // Labels follow selection order with copies adjacent: the first goods three times, then
        // the second.
        EXPECT_EQ(codes.mid(0, 4), (QStringList{"6901000000001", "6901000000001", "6901000000001", "6901000000002"}));
        EXPECT_TRUE(prices.value(0).contains("2.50"));
        const ReportBand& labels = *tpl.band(BandKind::Detail);
        const double height = tpl.page.size().height() - tpl.page.marginTop - tpl.page.marginBottom;
        // Labels per page are the columns times the whole label rows that fit between the margins.
        // The 1e-6 keeps an exact fit whole, so 270/30 computed as 8.9999999 still gives 9 rows.
        // With 3 columns, 277 mm and 30 mm labels that is 9 rows and 27 labels, so 32 labels take
        // (32+26)/27 = 2 pages.
        const int perPage = labels.columns * static_cast<int>(height / labels.height + 1e-6);
        EXPECT_EQ(report.pageCount(), (32 + perPage - 1) / perPage);
    }
}

TEST_F(StartingTemplateLayout, SalesBillOfSixtyLinesRunsOverPagesWithTitlesTotalsAndCapitals)
{
    TestDataModule t;
    // Sixty lines give quantity 60×61/2 = 1830 and money 11.25×1830 = 20587.50. The due amount is
    // 20587.00, which has a thousands digit in words.
    addTradeBill(t, "XS.20240305-00002", 60);
    const ReportData data = billReportData(t, TBillType::btSXCH, "XS.20240305-00002");
    ASSERT_EQ(data.details.size(), 60u);
    // The due amount is taken from the stored header, YSMONEY, rather than recomputed.
    const Decimal due = data.master.find(u"YSMONEY")->toDecimal();
    for (const auto& [row, report] : prepareAll(TBillType::btSXCH, data)) {
        SCOPED_TRACE(row.file.toStdString());
        expectCommonLayout(row, report, 60);
        ASSERT_GE(report.pageCount(), 2);
        // Column titles must appear exactly on the pages that carry detail cells, so a page
        // holding only totals shows none.
        for (int p = 0; p < report.pageCount(); ++p)
            EXPECT_EQ(pageHas(report, p, "商品名称"), countNamed(report, p, "cell1") > 0)
                << "column titles above the lines of page " << p + 1;
        const int last = report.pageCount() - 1;
        // The text after the full-width colon must equal AmountInWords of the due amount.
        EXPECT_EQ(textNamed(report, last, "words").section(u'：', 1), AmountInWords(due));
        EXPECT_TRUE(textNamed(report, last, "words").contains("仟")) << textNamed(report, last, "words").toStdString();
        // The printed money total must equal the header's BILLMONEY with two decimals.
        EXPECT_EQ(textNamed(report, last, "sumSPMONEY"), data.master.find(u"BILLMONEY")->toDecimal().toFixed(2));
        EXPECT_EQ(textNamed(report, last, "sumSPQTY"), "1830");

        QTemporaryDir dir;
        const QString pdf = dir.filePath("bill.pdf");
        exportReportPdf(report, pdf);
        // The exported PDF must have exactly as many page objects as the prepared report has
        // pages.
        EXPECT_EQ(pdfPages(readFile(pdf)), report.pageCount());
    }
}

// Writes docs/sample-sales-bill.pdf: run with HOLM_WRITE_SAMPLES set to the
// folder to write to, e.g. HOLM_WRITE_SAMPLES=docs.
TEST_F(StartingTemplateLayout, WriteSampleSalesBill)
{
    const QString folder = qEnvironmentVariable("HOLM_WRITE_SAMPLES");
    // Without the variable nothing is written and the test is skipped.
    if (folder.isEmpty())
        GTEST_SKIP() << "HOLM_WRITE_SAMPLES names no folder";
    TestDataModule t;
    // A 40-line sales bill, printed with the first template the manifest lists for its kind.
    addTradeBill(t, "XS.20240305-00001", 40);
    const ReportData data = billReportData(t, TBillType::btSXCH, "XS.20240305-00001");
    const auto reports = prepareAll(TBillType::btSXCH, data);
    ASSERT_FALSE(reports.empty());
    exportReportPdf(reports.front().second, QDir(folder).filePath("sample-sales-bill.pdf"));
}

} // namespace
