/*
 * Implements the data module: it opens the account-set connection of the configured kind, loads
 * settings, the company row and custom captions through that connection, and answers each screen's
 * small data questions with short transactions. DataModuleCreate must run first: it attaches db_,
 * then InitVar reads from it, then the idle watcher is started on the connection. Numbering goes
 * from GetBillCode or GetAutoCode to nextSequence and then maxCode, which reads the highest stored
 * code starting with a stem. Failures surface as fb::Error carrying the engine's codes, except in
 * WriteLog, loadRights and GetAutoCode, which absorb them.
 */
#include "data/UnitDm.h"

#include "data/CloudKey.h"
#include "data/IdleDisconnect.h"
#include "data/fb/Error.h"
#include "data/fb/Statement.h"

#include <QFile>

// The column list is shared: IfShowStockWarning appends its WHERE clause to this text on each
// call, so the constructor gives the data set only this unfiltered base.
const QString Tdm::kStockWarningSql = QStringLiteral(
    "SELECT b.SpCode, b.SpName, b.SpKg,b.SpDW, b.SpColor, b.SpPinPai, b.SpSn, a.SpLow, a.SpHi, b.ckname, b.SpQty "
    "FROM ZlSpInfo a, StockInfo b");

namespace {

// Every lookup below only reads, so it opens its transaction read-only; WriteLog is the one writer
// and uses default options.
fb::TransactionOptions readOnly()
{
    return fb::TransactionOptions().setAccess(fb::Access::ReadOnly);
}

} // namespace

Tdm::Tdm() : stockWarning_(kStockWarningSql) {}

Tdm::~Tdm()
{
    // Destruction runs the same teardown, so a module dropped without an explicit
    // DataModuleDestroy still resets the idle watcher before its connection is released.
    DataModuleDestroy();
}

// ---------------------------------------------------------------- connection

void Tdm::DataModuleCreate()
{
    AppContext& app = appContext();
    // An unknown connection kind throws before anything is attached, so InitVar never runs against
    // an empty handle.
    switch (app.dbType) {
    case SysSettings::DbLocal: ConnToLocalFireBird(); break;
    case SysSettings::DbLanServer: ConnToNetFireBird(); break;
    case SysSettings::DbCloud: ConnToYunFireBird(); break;
    default: throw fb::Error(QStringLiteral("没有该软件连接类型"));
    }
    // InitVar reads through the attached db_ and reloads app.settings, so it must follow the
    // connect step; the idle watcher is created last, on the connection just loaded from.
    InitVar();
    idle_ = std::make_unique<IdleDisconnect>(db_);
}

void Tdm::DataModuleDestroy()
{
    // The watcher is reset before the connection is released, the reverse of the order
    // DataModuleCreate builds them in.
    idle_.reset();
    // Only this module's own connection: the catalogue belongs to the
    // account-set screen (a data module of the demo build comes and goes
    // while that screen still needs it).
    db_ = fb::Database();
}

void Tdm::ConnToLocalFireBird()
{
    const AppContext& app = appContext();
    const QString file = app.dataDir() + app.accountSetName + QStringLiteral(".FDB");
    // Checked before attaching so a missing file gets its own message instead of the engine's open
    // error.
    if (!QFile::exists(file))
        throw fb::Error(QStringLiteral("账套文件不存在，不能启动应用程序！"));
    step(QStringLiteral("正在连接账套，请稍后......"));
    try {
        // The embedded kind passes no password; the user is the local one from the settings.
        db_ = fb::Database::attach(fb::ConnectionParams::embedded(file, app.settings.localUser));
    } catch (const fb::Error& e) {
        // The engine's text is appended to this module's prefix and its error codes are passed on,
        // so the codes survive the rethrow.
        throw fb::Error(QStringLiteral("连接到账套文件失败。") + e.message(), e.codes());
    }
}

void Tdm::ConnToNetFireBird()
{
    const AppContext& app = appContext();
    const SysSettings& s = app.settings;
    step(QStringLiteral("正在连接服务器，请稍后......"));
    try {
        fb::ConnectionParams params = fb::ConnectionParams::server(
            s.serverIP.trimmed(), s.serverPort.trimmed(),
            app.serverDataDir + app.accountSetName + QStringLiteral(".FDB"), s.loginNetName.trimmed(), s.pwd.trimmed());
        // Compression is on only when the setting is exactly 1; any other value leaves it off.
        params.wireCompression = s.wireCompression == 1;
        db_ = fb::Database::attach(params);
    } catch (const fb::Error& e) {
        throw fb::Error(QStringLiteral("连接到远程服务器失败。") + e.message(), e.codes());
    }
}

void Tdm::ConnToYunFireBird()
{
    const AppContext& app = appContext();
    step(QStringLiteral("正在连接服务器，请稍后......"));
    try {
        // When the key yields no target, the throw below is caught by this same handler and so
        // also gains the remote-server prefix.
        const auto target = decodeCloudKey(app.cloudKey);
        if (!target)
            throw fb::Error(QStringLiteral("云端身份验证密匙不正确。"));
        fb::ConnectionParams params =
            fb::ConnectionParams::server(target->host, app.settings.cloudPort.trimmed(),
                                         app.serverDataDir + app.accountSetName + QStringLiteral(".FDB"),
                                         app.settings.cloudUser.trimmed(), target->password);
        // Over the internet the bytes cost more than the CPU to pack them.
        params.wireCompression = true;
        db_ = fb::Database::attach(params);
    } catch (const fb::Error& e) {
        throw fb::Error(QStringLiteral("连接到远程服务器失败。") + e.message(), e.codes());
    }
}

// ---------------------------------------------------------------- numbering

QString Tdm::maxCode(const QString& table, const QString& column, const QString& pattern)
{
    // Table and column names are the program's own constants; the pattern is
    // bound, never pasted into the text.
    fb::Transaction tr(db_, readOnly());
    // MAX on a text column compares as text, so the fixed-width five-digit tail is what makes the
    // highest string the highest number: under a shared stem, 00042 sorts after 00041.
    const auto row =
        fb::queryOne(tr, QStringLiteral("SELECT MAX(%2) AS MAXNO FROM %1 WHERE %2 LIKE :pattern").arg(table, column),
                     {{QStringLiteral("pattern"), pattern}});
    tr.commit();
    // A missing row yields an empty string, which nextSequence reads as no stored code yet.
    return row ? (*row)[0].toString().trimmed() : QString();
}

namespace {
bool anyBlank(const QString& table, const QString& column, const QString& prefix)
{
    // Whitespace-only arguments count as blank, so both numbering calls return empty for them
    // without touching the database.
    return table.trimmed().isEmpty() || column.trimmed().isEmpty() || prefix.trimmed().isEmpty();
}
} // namespace

QString Tdm::nextSequence(const QString& table, const QString& column, const QString& stem, int digitsAt)
{
    // Only table and column are trimmed here; both callers pass a stem that is already trimmed.
    const QString maxNo = maxCode(table.trimmed(), column.trimmed(), stem + QLatin1Char('%'));
    if (maxNo.isEmpty())
        return QStringLiteral("00001");
    bool ok = false;
    // Exactly the five characters from digitsAt are parsed; a code with nothing at that position
    // or a non-digit there makes toInt fail, and the throw below names that code.
    const int last = maxNo.mid(digitsAt, 5).toInt(&ok);
    if (!ok)
        throw fb::Error(QStringLiteral("“%1”中没有可以接续的编号。").arg(maxNo));
    // Pads the incremented number to five digits: a stored tail of 00041 gives 00042.
    return QStringLiteral("%1").arg(last + 1, 5, 10, QLatin1Char('0'));
}

QString Tdm::GetBillCode(const QString& table, const QString& column, const QString& prefix)
{
    if (anyBlank(table, column, prefix))
        return {};
    // With prefix ABC the stem is ABC plus eight date digits, eleven characters; the '-' takes
    // index 11, and a stored highest ABC<date>-00041 yields ABC<date>-00042.
    const QString stem = prefix.trimmed() + today().toString(QStringLiteral("yyyyMMdd"));
    // The five digits after "-" start at the 13th character for a
    // three-character prefix.
    return stem + QLatin1Char('-') + nextSequence(table, column, stem, 12);
}

const QString Tdm::kAutoCodeFailed = QStringLiteral("获取自动编码规则失效，请去掉自动编码选项并手工输入编码即可。");

std::optional<QString> Tdm::GetAutoCode(const QString& table, const QString& column, const QString& prefix)
{
    // Blank input gives an empty string, not nullopt: only a code that cannot be continued is
    // reported as nothing, so callers can tell the two apart.
    if (anyBlank(table, column, prefix))
        return QString();
    try {
        // Digits are read from index 1, right after a one-letter prefix: with prefix S and highest
        // code S00007 the result is S00008; with no S code yet it is S00001.
        return prefix.trimmed() + nextSequence(table, column, prefix.trimmed(), 1);
    } catch (const fb::Error&) {
        // Any fb::Error here, from parsing the stored code or from the query itself, becomes
        // nullopt.
        return std::nullopt;
    }
}

// ---------------------------------------------------------------- checks

bool Tdm::CheckStock(const QString& spCode, const QString& ckName, const Decimal& qty)
{
    fb::Transaction tr(db_, readOnly());
    const auto row =
        fb::queryOne(tr, QStringLiteral("SELECT FIRST 1 SpQty FROM StockInfo WHERE SpCode=:sCode AND CKNAME=:sname"),
                     {{QStringLiteral("sCode"), spCode.trimmed()}, {QStringLiteral("sname"), ckName.trimmed()}});
    tr.commit();
    // Goods with no row in that warehouse are compared with a default-constructed Decimal.
    const Decimal stock = row ? (*row)[0].toDecimal() : Decimal();
    // Strictly greater: asking for exactly the stock on hand returns false.
    return qty > stock;
}

bool Tdm::HaveValue(const QString& table, const QString& column, const QString& value)
{
    fb::Transaction tr(db_, readOnly());
    // Only whether a row exists matters; the value is bound after trimming.
    const bool found =
        fb::queryOne(
            tr,
            QStringLiteral("SELECT FIRST 1 %2 FROM %1 WHERE %3=:value").arg(table.trimmed(), column, column.trimmed()),
            {{QStringLiteral("value"), value.trimmed()}})
            .has_value();
    tr.commit();
    return found;
}

// ---------------------------------------------------------------- lists

void Tdm::openPage(DataSet& query, int pageIndex, int pageSize)
{
    // A non-positive size falls back to the configured iPageSize, and to 50 when that is not
    // positive either.
    if (pageSize <= 0)
        pageSize = appContext().settings.iPageSize > 0 ? appContext().settings.iPageSize : 50;
    // The offset is computed in 64 bits: page 3 of 50 rows starts at row 150, and a large page
    // index cannot overflow int.
    query.setWindow(static_cast<qint64>(pageIndex) * pageSize, pageSize);
    query.open(db_);
}

void Tdm::CalcFields(DataSet& query)
{
    // The function is attached to the data set and evaluated per row when rows are read, not here.
    query.setCalculatedField(QStringLiteral("NOGET"), [](const fb::Row& row) -> fb::Value {
        const fb::Value& due = row[u"YSMONEY"];
        // An unknown amount due leaves NOGET NULL rather than zero; with 120 due and 45 received
        // it is 75.
        if (due.isNull())
            return {};
        return due.toDecimal() - row[u"GETEDMONEY"].toDecimal(); // NULL received counts as 0
    });
}

// ---------------------------------------------------------------- log and captions

void Tdm::WriteLog(const QString& text)
{
    try {
        // The only read-write transaction in the module.
        fb::Transaction tr(db_);
        // The time is stored as text in yyyy-MM-dd hh:mm:ss form, and the operator by name rather
        // than code.
        fb::execute(
            tr, QStringLiteral("INSERT INTO TABLE_EX2 (FIELD02, FIELD03, FIELD04) VALUES (:who, :at, :what)"),
            {{QStringLiteral("who"), appContext().op.name},
             {QStringLiteral("at"), QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))},
             {QStringLiteral("what"), text.trimmed()}});
        tr.commit();
    } catch (const fb::Error&) {
        // The log never stops the action it records.
    }
}

QString Tdm::GetFieldInfo(const QString& filter)
{
    // Both caption lookups take the first caption matching filter and differ only in the fallback.
    return captions_.first(filter).value_or(QString());
}

QString Tdm::GetFieldInfoOnlyOne(const QString& defaultCaption, const QString& filter)
{
    return captions_.first(filter).value_or(defaultCaption);
}

// ---------------------------------------------------------------- rights

bool Tdm::isAdminCode(const QString& code)
{
    // Surrounding spaces are ignored too, so " Admin " counts.
    return code.trimmed().toLower() == QLatin1String("admin");
}

bool Tdm::isAdministrator() const
{
    return isAdminCode(appContext().op.code);
}

void Tdm::loadRights()
{
    // Cleared first so the administrator, who returns next, ends with an empty list.
    rights_.clear();
    if (isAdministrator())
        return;
    try {
        fb::Transaction tr(db_, readOnly());
        // Columns are read by position in the order of the select list: main key, upper key,
        // module name, CanPop, IFFORM.
        for (const auto& r : fb::query(tr,
                                       QStringLiteral("Select MAINKEY, UPKEY, ModuleEnName,CanPop, IFFORM from "
                                                      "ZlUserModule Where UserCode=:sCode"),
                                       {{QStringLiteral("sCode"), appContext().op.code.trimmed()}}))
            rights_.push_back({static_cast<int>(r[0].toInt()), static_cast<int>(r[1].toInt()),
                               r[2].toString().trimmed(), static_cast<int>(r[3].toInt()),
                               static_cast<int>(r[4].toInt())});
        tr.commit();
    } catch (const fb::Error&) {
        // Rights that cannot be read leave every screen as designed.
        rights_.clear();
    }
}

// ---------------------------------------------------------------- lookups

QString Tdm::GetZlClassCodeAndName(const QString& table, int id)
{
    fb::Transaction tr(db_, readOnly());
    // The table name is pasted into the statement, so it must be one of the program's own table
    // names; only id is bound.
    const auto row = fb::queryOne(tr, QStringLiteral("SELECT ClassName FROM %1 WHERE ID=:id").arg(table.trimmed()),
                                  {{QStringLiteral("id"), id}});
    tr.commit();
    if (!row)
        return {};
    // Id 7 with class name Retail gives "7)Retail"; an unknown id gives empty.
    return QString::number(id) + QLatin1Char(')') + (*row)[0].toString().trimmed();
}

QString Tdm::GetDepotName(int id)
{
    fb::Transaction tr(db_, readOnly());
    const auto row = fb::queryOne(tr, QStringLiteral("SELECT ClassName FROM ZlEmployeeClass WHERE id=:iID"),
                                  {{QStringLiteral("iID"), id}});
    tr.commit();
    return row ? (*row)[0].toString().trimmed() : QString();
}

// ---------------------------------------------------------------- stock warning

bool Tdm::IfShowStockWarning()
{
    // Rebuilt from the base text on every call, so repeated calls never stack clauses. A row is
    // listed when its stock is below a nonzero lower limit or above a nonzero upper limit: SpLow
    // 10 with stock 4 is listed, SpLow 0 means no lower limit, and NULL stock counts as 0.
    stockWarning_.setSql(
        kStockWarningSql
        + QStringLiteral(" WHERE a.SpState=true and a.SpCode=b.SpCode and (((COALESCE(b.SpQty,0) < "
                         "COALESCE(a.SpLow,0)) and (COALESCE(a.Splow,0)<>0)) OR ((COALESCE(b.SpQty,0) > "
                         "COALESCE(a.SpHi,0)) and (COALESCE(a.SpHI,0) <> 0)))"));
    stockWarning_.setWindow(0, 0);
    stockWarning_.open(db_);
    // True when at least one goods row is outside its limits; the opened set stays available
    // through stockWarning().
    return !stockWarning_.isEmpty();
}

// ---------------------------------------------------------------- settings load

void Tdm::InitVar()
{
    AppContext& app = appContext();
    step(QStringLiteral("正在载入软件环境信息..."));
    // Settings are created on disk when absent and then loaded, so the default warehouse and
    // handler tested below are the freshly read values.
    SysSettings::createIfMissing(app.programDir);
    app.settings = SysSettings::load(app.programDir);

    step(QStringLiteral("正在载入全局信息..."));
    {
        // One read-only transaction covers the company row, both default checks and the caption
        // load.
        fb::Transaction tr(db_, readOnly());
        // When there is no company row, app.company is left as it was.
        if (const auto row = fb::queryOne(tr, QStringLiteral("SELECT * FROM ZlCompany"))) {
            const fb::Row& r = *row;
            app.company = {r[u"CompanyName"].toString().trimmed(),  r[u"CompanyAddr"].toString().trimmed(),
                           r[u"CompanyPhone"].toString().trimmed(), r[u"CompanyFax"].toString().trimmed(),
                           r[u"CompanyMan"].toString().trimmed(),   r[u"CompanyEmail"].toString().trimmed(),
                           r[u"CompanyURL"].toString().trimmed(),   r[u"CompanyNote"].toString().trimmed(),
                           r[u"CompanyYB"].toString().trimmed()};
        }
        // A default warehouse or handler that no longer exists is forgotten for
        // this run; the file keeps it.
        if (!fb::queryOne(tr, QStringLiteral("SELECT CKName FROM ZLCKINFO WHERE CKName=:sName"),
                          {{QStringLiteral("sName"), app.settings.defaultCK}}))
            app.settings.defaultCK.clear();
        if (!fb::queryOne(tr, QStringLiteral("SELECT EmpName FROM ZlEmployee WHERE EmpName=:sName "),
                          {{QStringLiteral("sName"), app.settings.defaultEmp}}))
            app.settings.defaultEmp.clear();

        step(QStringLiteral("正在载入自定义字段信息..."));
        std::vector<FieldCaption> captions;
        for (const auto& r : fb::query(tr, QStringLiteral("SELECT * FROM SYSFIELDINFO")))
            captions.push_back({r[u"FTABLENAME"].toString(), r[u"FFIELDNAME"].toString(), r[u"SHOWNAME"].toString(),
                                r[u"FLAG"].toString()});
        // Captions are collected first and swapped in as a whole, so a failing query leaves the
        // previous set in place.
        captions_.replaceAll(std::move(captions));
        tr.commit();
    }
    // The catalogue is not needed again while the program runs.
    app.catalogue = fb::Database();
}
