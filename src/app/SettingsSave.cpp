/*
 * Loads and stores the three pages of the settings dialog: the company values in the ZLCOMPANY
 * table, and the decimal formats and system keys in the settings ini file. Each save first writes
 * everything, in one transaction or one IniFile save, and only then copies the new values into the
 * `running` object it was given. A throw on the way therefore leaves the running values as they
 * were. The system page goes through a table of key-to-member pointers that both the write loop
 * and the copy loop walk, so adding a key to that table is enough for both.
 */
#include "app/SettingsSave.h"

#include "data/Decimal.h"
#include "data/IniFile.h"
#include "data/UnitDm.h"
#include "data/fb/Statement.h"

#include <QDir>
#include <stdexcept>
#include <variant>

namespace SettingsSave {

namespace {

namespace K = SettingKeys;

// The first row of a table without a key is the one the engine returns first.
const QString kUpdateFirstCompany = QStringLiteral(
    "UPDATE ZLCOMPANY SET COMPANYNAME=:sName, COMPANYADDR=:sAddr, COMPANYMAN=:sMan, COMPANYPHONE=:sPhone, "
    "COMPANYFAX=:sFax, COMPANYEMAIL=:sEmail, COMPANYYB=:sYB, COMPANYURL=:sURL, COMPANYNOTE=:sNote "
    "WHERE RDB$DB_KEY=(SELECT FIRST 1 RDB$DB_KEY FROM ZLCOMPANY)");
// Used only when the update matched no row; it has the same parameter names as the update, so one
// Params list serves both statements.
const QString kInsertCompany = QStringLiteral(
    "INSERT INTO ZLCOMPANY (COMPANYNAME, COMPANYADDR, COMPANYMAN, COMPANYPHONE, COMPANYFAX, COMPANYEMAIL, "
    "COMPANYYB, COMPANYURL, COMPANYNOTE) VALUES (:sName, :sAddr, :sMan, :sPhone, :sFax, :sEmail, :sYB, :sURL, :sNote)");

// The fields follow CompanyInfo's member order: name, addr, phone, fax, man, email, url, note,
// postcode. loadCompany builds its value in the same order, so a change to the struct must change
// both.
CompanyInfo trimmed(const CompanyInfo& c)
{
    return {c.name.trimmed(),  c.addr.trimmed(), c.phone.trimmed(), c.fax.trimmed(),     c.man.trimmed(),
            c.email.trimmed(), c.url.trimmed(),  c.note.trimmed(),  c.postcode.trimmed()};
}

using Member = std::variant<int SysSettings::*, QString SysSettings::*>;
// Pairs a SysSet key with the member that holds it; the variant tells both loops whether the value
// is written as a number or as text.
struct SystemKey {
    QStringView key;
    Member member;
};

// Every key of the system page.
const SystemKey kSystemKeys[] = {
    {K::SavedPopPrint, &SysSettings::savedPopPrint},
    {K::SaveAndSh, &SysSettings::saveAndSh},
    {K::FontSize, &SysSettings::fontSize},
    {K::iPage, &SysSettings::iPage},
    {K::PageCount, &SysSettings::pageCount},
    {K::IfLogin, &SysSettings::ifLogin},
    {K::ManType, &SysSettings::manType},
    {K::AutoDir, &SysSettings::autoDir},
    {K::AutoSpCode, &SysSettings::autoSpCode},
    {K::AutoEmpCode, &SysSettings::autoEmpCode},
    {K::AutoCusCode, &SysSettings::autoCusCode},
    {K::iOutPriceInCos, &SysSettings::iOutPriceInCos},
    {K::iDefaultUI, &SysSettings::iDefaultUI},
    {K::iInPriceInCos, &SysSettings::iInPriceInCos},
    {K::iStockTip, &SysSettings::iStockTip},
    {K::iShowZero, &SysSettings::iShowZero},
    {K::iShowWarning, &SysSettings::iShowWarning},
    {K::SpState, &SysSettings::spState},
    {K::SameSpName, &SysSettings::sameSpName},
    {K::SameSpKg, &SysSettings::sameSpKg},
    {K::IME, &SysSettings::ime},
};

// All keys go to disk in one replace of the file, so a failure leaves the
// file as it was rather than half of a page saved.
IniFile openSettings(const QString& programDir)
{
    IniFile ini(SysSettings::filePath(programDir));
    // Failing to read the file is an error, so nothing is written over a file whose other keys
    // were never loaded.
    if (!ini.load())
        throw std::runtime_error(
            QStringLiteral("无法读取设置文件 %1").arg(QDir::toNativeSeparators(ini.path())).toStdString());
    return ini;
}

} // namespace

QString companyRefusal(const CompanyInfo& company)
{
    // The name is checked trimmed, so a name of spaces alone counts as empty, matching what
    // saveCompany would store.
    if (company.name.trimmed().isEmpty())
        return QStringLiteral("公司名称不能为空，这里将作为所有报表的标题信息打印。");
    return {};
}

CompanyInfo loadCompany(Tdm& dm)
{
    // The single query runs in a read-only transaction that is committed right away; the row is
    // already in hand as a value.
    fb::Transaction tr(dm.db(), fb::TransactionOptions().setAccess(fb::Access::ReadOnly));
    const auto row = fb::queryOne(tr, QStringLiteral("SELECT * FROM ZlCompany"));
    tr.commit();
    if (!row)
        return {};
    const fb::Row& r = *row;
    // The CompanyYB column goes to postcode, the same field the save writes through sYB.
    return trimmed({r[u"CompanyName"].toString(), r[u"CompanyAddr"].toString(), r[u"CompanyPhone"].toString(),
                    r[u"CompanyFax"].toString(), r[u"CompanyMan"].toString(), r[u"CompanyEmail"].toString(),
                    r[u"CompanyURL"].toString(), r[u"CompanyNote"].toString(), r[u"CompanyYB"].toString()});
}

void saveCompany(Tdm& dm, const CompanyInfo& company, CompanyInfo& running)
{
    const CompanyInfo c = trimmed(company);
    const fb::Params params = {
        {QStringLiteral("sName"), c.name},   {QStringLiteral("sAddr"), c.addr}, {QStringLiteral("sMan"), c.man},
        {QStringLiteral("sPhone"), c.phone}, {QStringLiteral("sFax"), c.fax},   {QStringLiteral("sEmail"), c.email},
        {QStringLiteral("sYB"), c.postcode}, {QStringLiteral("sURL"), c.url},   {QStringLiteral("sNote"), c.note},
    };
    fb::Transaction tr(dm.db());
    // Without a row nothing would be updated and the save would claim a
    // success that the next start does not show.
    if (fb::execute(tr, kUpdateFirstCompany, params) == 0)
        fb::execute(tr, kInsertCompany, params);
    // `running` is assigned only after the commit; if an execute or the commit throws, the
    // caller's company values stay unchanged.
    tr.commit();
    running = c;
}

QString decimalFormat(int places)
{
    // `places` is clamped to 0..Decimal::kScale: 3 gives "0.000", while 0 and -1 both give "0.".
    return QStringLiteral("0.") + QString(qBound(0, places, Decimal::kScale), u'0');
}

DecimalPlaces decimalPlacesOf(const SysSettings& settings)
{
    return {Decimal::decimalsOf(settings.priceSet), Decimal::decimalsOf(settings.countSet),
            Decimal::decimalsOf(settings.moneySet)};
}

void saveDecimals(const QString& programDir, const DecimalPlaces& places, SysSettings& running)
{
    // All three formats are built before the file is opened, so `running` receives exactly the
    // strings that were written.
    const QString price = decimalFormat(places.price);
    const QString count = decimalFormat(places.count);
    const QString money = decimalFormat(places.money);
    IniFile ini = openSettings(programDir);
    ini.setValue(K::FloatSet, K::PriceSet, price);
    ini.setValue(K::FloatSet, K::CountSet, count);
    ini.setValue(K::FloatSet, K::MoneySet, money);
    ini.save();
    // The running formats change only after save() has returned.
    running.priceSet = price;
    running.countSet = count;
    running.moneySet = money;
}

int fontSizeFrom(const QString& text)
{
    bool ok = false;
    // Text that is no whole number, such as "" or "12pt", gives kMinFontSize; a number is returned
    // as it is, with no bound to kMaxFontSize.
    const int size = text.trimmed().toInt(&ok);
    return ok ? size : kMinFontSize;
}

void saveSystem(const QString& programDir, const SysSettings& values, SysSettings& running)
{
    // Works on a copy, so trimming never alters the caller's `values`.
    SysSettings v = values;
    v.autoDir = v.autoDir.trimmed();
    v.ime = v.ime.trimmed();
    IniFile ini = openSettings(programDir);
    for (const SystemKey& k : kSystemKeys) {
        // Integer members are written as decimal text (12 becomes "12"); QString members are
        // written as they are.
        if (const auto* number = std::get_if<int SysSettings::*>(&k.member))
            ini.setValue(K::SysSet, k.key, QString::number(v.*(*number)));
        else
            ini.setValue(K::SysSet, k.key, v.*std::get<QString SysSettings::*>(k.member));
    }
    ini.save();
    // A second walk after the save copies only the listed members into `running`; every other
    // member keeps its running value.
    for (const SystemKey& k : kSystemKeys) {
        if (const auto* number = std::get_if<int SysSettings::*>(&k.member))
            running.*(*number) = v.*(*number);
        else
            running.*std::get<QString SysSettings::*>(k.member) = v.*std::get<QString SysSettings::*>(k.member);
    }
}

} // namespace SettingsSave
