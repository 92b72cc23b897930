/*
 * Builds new Firebird database files for account sets and for the catalogue. createFrom() creates
 * the file under a temporary ".building" name, runs a fill function on it and only then moves it
 * to its real name. For an account set, the fill runs the schema script, then seedAccountSet(),
 * which writes the admin operator, the module catalogue with admin's rights to each module, a
 * company row and the starting named lists in one transaction, and then addReportTemplates(),
 * which loads report documents listed in a tab-separated manifest. The catalogue gets its schema
 * only.
 */
#include "data/TemplateBuilder.h"

#include "data/ModuleCatalogue.h"
#include "data/PasswordHash.h"
#include "data/SqlScript.h"
#include "data/fb/Error.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>

namespace TemplateBuilder {

namespace {

// The script is read from the program's Qt resources; a failure is thrown as fb::Error, so callers
// handle it the same way as a database error.
QString readResource(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw fb::Error(QStringLiteral("无法读取内置脚本 %1。").arg(path));
    return QString::fromUtf8(f.readAll());
}

// Named-list numbers of the starting entries.
enum ListType { Unit = 6, Settlement = 7, Delivery = 8, InType = 10, OutType = 11, FeeType = 12 };

struct ListEntry {
    int type;
    const char* name;
};

// Each entry becomes one ZLTYPE row whose TYPE is the list number above, 35 rows in all: 10 units,
// 6 settlement ways, 4 delivery ways, 4 inbound kinds, 5 outbound kinds and 6 fee kinds.
constexpr ListEntry kStartingLists[] = {
    {Unit, "个"},           {Unit, "件"},
    {Unit, "箱"},           {Unit, "台"},
    {Unit, "套"},           {Unit, "包"},
    {Unit, "瓶"},           {Unit, "米"},
    {Unit, "千克"},         {Unit, "吨"},
    {Settlement, "现金"},   {Settlement, "银行转账"},
    {Settlement, "支票"},   {Settlement, "微信支付"},
    {Settlement, "支付宝"}, {Settlement, "月结"},
    {Delivery, "客户自提"}, {Delivery, "送货上门"},
    {Delivery, "物流托运"}, {Delivery, "快递"},
    {InType, "生产入库"},   {InType, "赠品入库"},
    {InType, "借入入库"},   {InType, "其它入库"},
    {OutType, "领用出库"},  {OutType, "报损出库"},
    {OutType, "赠送出库"},  {OutType, "借出出库"},
    {OutType, "其它出库"},  {FeeType, "房租"},
    {FeeType, "水电费"},    {FeeType, "员工工资"},
    {FeeType, "运输费"},    {FeeType, "办公费用"},
    {FeeType, "其它收入"},
};

constexpr auto kAdminCode = "admin";

// Building under path + ".building" means an exception from create or fill leaves any existing
// file at path untouched; only the ".building" file stays behind, and the next build removes it
// first.
void createFrom(const QString& path, const QString& user, const std::function<void(fb::Database&)>& fill)
{
    const QString building = path + QStringLiteral(".building");
    QFile::remove(building);
    {
        // The inner block ends db's lifetime before the file is renamed.
        fb::Database db = fb::Database::create(fb::ConnectionParams::embedded(building, user));
        fill(db);
        db.detach();
    }
    // The old file is removed first because QFile::rename does not overwrite an existing file.
    QFile::remove(path);
    if (!QFile::rename(building, path))
        throw fb::Error(QStringLiteral("无法生成数据库文件 %1。").arg(path));
}

} // namespace

QString accountSetSchema()
{
    return readResource(QStringLiteral(":/data/schema.sql"));
}

QString catalogueSchema()
{
    return readResource(QStringLiteral(":/data/catalogue_schema.sql"));
}

void seedAccountSet(fb::Database& db)
{
    // Every row below is written in this one transaction and committed together by the commit at
    // the end.
    fb::Transaction tr(db);

    fb::execute(tr,
                QStringLiteral("INSERT INTO ZLUSERINFO (USERNAME, USERCODE, USERPASSWORD, USESTATE, USERNOTE, "
                               "USERWENTI, USERDAAN) VALUES (:sName, :sCode, :sPwd, 1, :sNote, '', '')"),
                {{QStringLiteral("sName"), QString::fromLatin1(kAdminCode)},
                 {QStringLiteral("sCode"), QString::fromLatin1(kAdminCode)},
                 {QStringLiteral("sPwd"), PasswordHash::make(QString())},
                 {QStringLiteral("sNote"), QStringLiteral("系统管理员")}});

    fb::Statement module(db, QStringLiteral("INSERT INTO ZLFUNMODULE (MAINKEY, UPKEY, MODULEENNAME, MODULECHNAME, "
                                            "IFFORM) VALUES (:k, :u, :en, :ch, :f)"));
    fb::Statement userModule(db, QStringLiteral("INSERT INTO ZLUSERMODULE (USERCODE, MAINKEY, UPKEY, MODULEENNAME, "
                                                "MODULECHNAME, IFFORM, CANPOP) VALUES (:c, :k, :u, :en, :ch, :f, 1)"));
    std::vector<fb::Params> modules;
    std::vector<fb::Params> adminModules;
    // Each module gives two parameter sets: the ZLFUNMODULE row, and the same values plus the
    // admin code for the ZLUSERMODULE row, which grants admin that module with CANPOP 1.
    for (const auto& m : ModuleCatalogue::all()) {
        fb::Params p{{QStringLiteral("k"), m.mainKey},
                     {QStringLiteral("u"), m.upKey},
                     {QStringLiteral("en"), m.enName},
                     {QStringLiteral("ch"), m.chName},
                     {QStringLiteral("f"), m.ifForm}};
        modules.push_back(p);
        p.emplace_back(QStringLiteral("c"), QString::fromLatin1(kAdminCode));
        adminModules.push_back(std::move(p));
    }
    const auto expected = static_cast<qint64>(modules.size());
    // executeBatch returns a row count; a count that differs from the number of modules throws
    // before the commit. Because of ||, the ZLUSERMODULE batch does not run when the first batch
    // is already short.
    if (module.executeBatch(tr, modules) != expected || userModule.executeBatch(tr, adminModules) != expected)
        throw fb::Error(QStringLiteral("功能模块目录写入的行数不符。"));

    fb::execute(tr,
                QStringLiteral("INSERT INTO ZLCOMPANY (COMPANYNAME, COMPANYADDR, COMPANYPHONE, COMPANYFAX, "
                               "COMPANYMAN, COMPANYEMAIL, COMPANYURL, COMPANYNOTE, COMPANYYB) "
                               "VALUES (:n, '', '', '', '', '', '', '', '')"),
                {{QStringLiteral("n"), QStringLiteral("我的公司")}});

    fb::Statement list(db, QStringLiteral("INSERT INTO ZLTYPE (TYPENAME, \"TYPE\") VALUES (:n, :t)"));
    std::vector<fb::Params> entries;
    for (const ListEntry& e : kStartingLists)
        entries.push_back({{QStringLiteral("n"), QString::fromUtf8(e.name)}, {QStringLiteral("t"), e.type}});
    // A row count that differs from the 35 entries throws before the commit.
    if (list.executeBatch(tr, entries) != static_cast<qint64>(entries.size()))
        throw fb::Error(QStringLiteral("基础类型写入的行数不符。"));

    tr.commit();
}

void createAccountSetTemplate(const QString& path, const QString& user, const QString& reportFolder)
{
    // The lambda can hold reportFolder by reference, since createFrom() calls it before returning.
    createFrom(path, user, [&reportFolder](fb::Database& db) { fillAccountSet(db, reportFolder); });
}

void addReportTemplates(fb::Database& db, const QString& folder)
{
    // Blank lines and lines starting with "#" are skipped. Every other line needs exactly four
    // tab-separated fields: a whole-number kind, a whole-number order, a non-empty name and a file
    // in folder that can be opened. For example, "3<tab>1<tab>Invoice<tab>invoice.bin" stores
    // REPORTNAME "Invoice", ORDERNO 1, TYPE 3 and the file's bytes as REPORTOBJ.
    QFile manifest(QDir(folder).filePath(QStringLiteral("templates.tsv")));
    if (!manifest.open(QIODevice::ReadOnly | QIODevice::Text))
        throw fb::Error(QStringLiteral("无法读取报表模版清单 %1。").arg(manifest.fileName()));
    // All templates share one transaction, so a bad manifest line throws before the commit is
    // reached.
    fb::Transaction tr(db);
    fb::Statement insert(db, QStringLiteral("INSERT INTO REPORTS (REPORTNAME, ORDERNO, ISVISIBLE, \"TYPE\", REPORTOBJ) "
                                            "VALUES (:name, :orderNo, TRUE, :kind, :doc)"));
    int lineNo = 0;
    while (!manifest.atEnd()) {
        const QString line = QString::fromUtf8(manifest.readLine()).trimmed();
        ++lineNo;
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // kind, order, name, file — separated by tabs
        const QStringList f = line.split(QLatin1Char('\t'));
        bool kindOk = false, orderOk = false;
        // QStringList::value returns an empty string past the end, so a short line fails toInt
        // instead of reading out of range; f[2] is read only after the size check has passed,
        // because || stops at the first true test.
        const int kind = f.value(0).toInt(&kindOk);
        const int orderNo = f.value(1).toInt(&orderOk);
        QFile doc(QDir(folder).filePath(f.value(3).trimmed()));
        if (f.size() != 4 || !kindOk || !orderOk || f[2].trimmed().isEmpty() || !doc.open(QIODevice::ReadOnly))
            throw fb::Error(QStringLiteral("报表模版清单第 %1 行无法使用：%2").arg(lineNo).arg(line));
        insert.set({{QStringLiteral("name"), f[2].trimmed()},
                    {QStringLiteral("orderNo"), orderNo},
                    {QStringLiteral("kind"), kind},
                    {QStringLiteral("doc"), doc.readAll()}});
        insert.execute(tr);
    }
    tr.commit();
}

void createCatalogue(const QString& path, const QString& user)
{
    createFrom(path, user, fillCatalogue);
}

void fillAccountSet(fb::Database& db, const QString& reportFolder)
{
    SqlScript::run(db, accountSetSchema());
    seedAccountSet(db);
    // With an empty report folder, no report rows are added.
    if (!reportFolder.isEmpty())
        addReportTemplates(db, reportFolder);
}

void fillCatalogue(fb::Database& db)
{
    // The catalogue gets its schema only, with no seed rows.
    SqlScript::run(db, catalogueSchema());
}

} // namespace TemplateBuilder
