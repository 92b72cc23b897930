/*
 * Reads and writes SysSet.ini through one table, kFields, which ties each section and key to a
 * SysSettings member, its kind, the default used when reading and the value a new file gets.
 * load(), readDefaults() and createIfMissing() all walk that table: assign() turns one stored
 * value, or its absence, into its member, and textFor() joins ProgramDir defaults to the program
 * folder. PWD is kept Base64-encoded on disk, and decodePassword() takes any text that is not
 * strict Base64 of UTF-8 text as the password itself.
 */
#include "data/SysSettings.h"

#include "data/IniFile.h"

#include <QByteArray>
#include <QDir>
#include <QStringDecoder>

#include <optional>
#include <stdexcept>
#include <variant>

namespace {

namespace K = SettingKeys;

// Int and Text values are taken as stored; a ProgramDir default is joined to the program folder,
// and a stored Password value goes through decodePassword().
enum class Kind {
    Int,
    Text,
    ProgramDir, // value is relative to the program folder
    Password,   // stored encoded
};

using Member = std::variant<int SysSettings::*, QString SysSettings::*>;

// One row of kFields. Whether member points to an int or a QString member decides in assign()
// whether the value is parsed as a number.
struct Field {
    QStringView section;
    QStringView key;
    Kind kind;
    Member member;
    // Used for a missing key and, for an int member, for a value that does not parse.
    QStringView readDefault;
    // Empty for keys a new file leaves out; they are read with their default.
    std::optional<QStringView> created;
};

// In the order a new file lists them, which is the order existing files have.
const Field kFields[] = {
    {K::FloatSet, K::PriceSet, Kind::Text, &SysSettings::priceSet, u"0.00", u"0.00"},
    // Created with one decimal place fewer than it falls back to: files in the
    // field all have "0." and people rely on quantities showing that way.
    {K::FloatSet, K::CountSet, Kind::Text, &SysSettings::countSet, u"0.00", u"0."},
    {K::FloatSet, K::MoneySet, Kind::Text, &SysSettings::moneySet, u"0.00", u"0.00"},

    {K::SysSet, K::SavedPopPrint, Kind::Int, &SysSettings::savedPopPrint, u"0", u"0"},
    {K::SysSet, K::SaveAndSh, Kind::Int, &SysSettings::saveAndSh, u"0", u"0"},
    {K::SysSet, K::DefaultEmp, Kind::Text, &SysSettings::defaultEmp, u"", u""},
    {K::SysSet, K::DefaultCK, Kind::Text, &SysSettings::defaultCK, u"", u""},
    {K::SysSet, K::FontSize, Kind::Int, &SysSettings::fontSize, u"8", u"8"},
    {K::SysSet, K::MultiDB, Kind::Int, &SysSettings::multiDB, u"326", u"326"},
    {K::SysSet, K::iPage, Kind::Int, &SysSettings::iPage, u"0", u"0"},
    {K::SysSet, K::PageCount, Kind::Int, &SysSettings::pageCount, u"100", u"100"},
    {K::SysSet, K::IfLogin, Kind::Int, &SysSettings::ifLogin, u"0", u"0"},
    {K::SysSet, K::ManType, Kind::Int, &SysSettings::manType, u"0", u"0"},
    {K::SysSet, K::AutoDir, Kind::ProgramDir, &SysSettings::autoDir, u"Backup", u"Backup"},
    {K::SysSet, K::HelpTip, Kind::Int, &SysSettings::helpTip, u"0", u"0"},
    {K::SysSet, K::DBType, Kind::Int, &SysSettings::dbType, u"326", u"326"},
    {K::SysSet, K::AutoSpCode, Kind::Int, &SysSettings::autoSpCode, u"1", u"1"},
    {K::SysSet, K::AutoEmpCode, Kind::Int, &SysSettings::autoEmpCode, u"1", u"1"},
    {K::SysSet, K::AutoCusCode, Kind::Int, &SysSettings::autoCusCode, u"1", u"1"},
    {K::SysSet, K::LastLoginUser, Kind::Text, &SysSettings::lastLoginUser, u"admin", u"admin"},
    {K::SysSet, K::iOutPriceInCos, Kind::Int, &SysSettings::iOutPriceInCos, u"0", u"0"},
    {K::SysSet, K::iDefaultUI, Kind::Int, &SysSettings::iDefaultUI, u"1", u"1"},
    {K::SysSet, K::iInPriceInCos, Kind::Int, &SysSettings::iInPriceInCos, u"0", u"0"},
    {K::SysSet, K::iPageSize, Kind::Int, &SysSettings::iPageSize, u"50", u"50"},
    {K::SysSet, K::iStockTip, Kind::Int, &SysSettings::iStockTip, u"0", u"0"},
    {K::SysSet, K::iShowZero, Kind::Int, &SysSettings::iShowZero, u"0", u"0"},
    {K::SysSet, K::iShowWarning, Kind::Int, &SysSettings::iShowWarning, u"0", u"0"},
    {K::SysSet, K::SpState, Kind::Int, &SysSettings::spState, u"0", u"0"},
    {K::SysSet, K::SameSpName, Kind::Int, &SysSettings::sameSpName, u"0", std::nullopt},
    {K::SysSet, K::SameSpKg, Kind::Int, &SysSettings::sameSpKg, u"0", std::nullopt},
    {K::SysSet, K::IME, Kind::Text, &SysSettings::ime, u"", std::nullopt},
    {K::SysSet, K::Printer, Kind::Text, &SysSettings::printer, u"请选择打印机", std::nullopt},
    {K::SysSet, K::printfclosefrm, Kind::Int, &SysSettings::printfCloseFrm, u"0", std::nullopt},
    {K::SysSet, K::reportsstate, Kind::Int, &SysSettings::reportsState, u"0", std::nullopt},
    {K::SysSet, K::NewDBPwd, Kind::Text, &SysSettings::newDBPwd, u"958", std::nullopt},

    {K::Servercfg, K::ServerIP, Kind::Text, &SysSettings::serverIP, u"127.0.0.1", u"127.0.0.1"},
    {K::Servercfg, K::LoginNetName, Kind::Text, &SysSettings::loginNetName, u"SYSDBA", u"SYSDBA"},
    // Written plain on purpose: that is what every installed file holds, and
    // decodePassword() accepts it.
    {K::Servercfg, K::PWD, Kind::Password, &SysSettings::pwd, u"958", u"958"},
    {K::Servercfg, K::ServerPort, Kind::Text, &SysSettings::serverPort, u"9291", std::nullopt},
    {K::Servercfg, K::UKEY, Kind::Text, &SysSettings::ukey, u"", std::nullopt},
    {K::Servercfg, K::LocalUser, Kind::Text, &SysSettings::localUser, u"SYSDBA", std::nullopt},
    {K::Servercfg, K::CloudUser, Kind::Text, &SysSettings::cloudUser, u"SYSDBA", std::nullopt},
    {K::Servercfg, K::CloudPort, Kind::Text, &SysSettings::cloudPort, u"9291", std::nullopt},
    {K::Servercfg, K::ServicePort, Kind::Text, &SysSettings::servicePort, u"9290", std::nullopt},
    {K::Servercfg, K::WireCompression, Kind::Int, &SysSettings::wireCompression, u"0", std::nullopt},
};

// Empty text is left alone, so an empty program folder gives the relative path "SysSet.ini";
// either slash counts as a separator, so "C:\App\" is kept as it is.
QString withSeparator(const QString& dir)
{
    if (dir.isEmpty() || dir.endsWith(u'/') || dir.endsWith(u'\\'))
        return dir;
    return dir + u'/';
}

QString textFor(const Field& field, QStringView text, const QString& programDir)
{
    // Only ProgramDir text is made absolute: with programDir "C:/App", AutoDir's "Backup" becomes
    // "C:/App/Backup".
    if (field.kind == Kind::ProgramDir)
        return withSeparator(programDir).append(text);
    return text.toString();
}

// stored is nullopt for a missing key.
void assign(SysSettings& s, const Field& field, const std::optional<QString>& stored, const QString& programDir)
{
    // A missing key and a value that fails toInt both leave ok false, so an absent FontSize or one
    // holding "abc" gives 8.
    if (const auto* intMember = std::get_if<int SysSettings::*>(&field.member)) {
        bool ok = false;
        const int parsed = stored ? stored->toInt(&ok) : 0;
        s.*(*intMember) = ok ? parsed : field.readDefault.toInt();
        return;
    }
    // std::get cannot fail here, since the int case has already returned. A stored AutoDir is
    // taken as written; only its default is joined to the program folder.
    const auto textMember = std::get<QString SysSettings::*>(field.member);
    // A text key that is present but empty was cleared on purpose; only a
    // missing one falls back.
    if (stored)
        s.*textMember = field.kind == Kind::Password ? SysSettings::decodePassword(*stored) : *stored;
    else
        s.*textMember = textFor(field, field.readDefault, programDir);
}

// The standard Base64 alphabet only; "=" padding is checked separately in decodePassword(), and
// the "-" and "_" of the URL-safe form make the text count as plain.
bool isBase64Char(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'+' || c == u'/';
}

} // namespace

QString SysSettings::fileName()
{
    return QStringLiteral("SysSet.ini");
}

QString SysSettings::filePath(const QString& programDir)
{
    // With programDir "C:/App" this gives "C:/App/SysSet.ini".
    return withSeparator(programDir) + fileName();
}

bool SysSettings::createIfMissing(const QString& programDir)
{
    IniFile ini(filePath(programDir));
    // An existing file is never rewritten, even when keys are missing from it.
    if (ini.exists())
        return false;
    for (const Field& field : kFields) {
        // Rows whose created value is nullopt are left out, so a new file has no SameSpName line
        // and load() gives it its read default of 0.
        if (field.created)
            ini.setValue(field.section, field.key, textFor(field, *field.created, programDir));
    }
    ini.save();
    return true;
}

SysSettings SysSettings::readDefaults(const QString& programDir)
{
    SysSettings s;
    // Passing nullopt for every row gives each member the value load() gives it when its key is
    // missing.
    for (const Field& field : kFields)
        assign(s, field, std::nullopt, programDir);
    return s;
}

SysSettings SysSettings::load(const QString& programDir)
{
    IniFile ini(filePath(programDir));
    if (!ini.load())
        throw std::runtime_error(
            QStringLiteral("无法读取设置文件 %1").arg(QDir::toNativeSeparators(ini.path())).toStdString());
    SysSettings s;
    for (const Field& field : kFields)
        assign(s, field, ini.value(field.section, field.key), programDir);
    return s;
}

void SysSettings::writeKey(const QString& programDir, QStringView section, QStringView key, const QString& value)
{
    IniFile::writeValue(filePath(programDir), section, key, value);
}

void SysSettings::writePassword(const QString& programDir, const QString& plain)
{
    writeKey(programDir, K::Servercfg, K::PWD, encodePassword(plain));
}

QString SysSettings::decodePassword(const QString& stored)
{
    const qsizetype size = stored.size();
    // Base64 text always has a length that is a multiple of 4, so "958" (3 characters) or an empty
    // value comes back as it stands.
    if (size == 0 || size % 4 != 0)
        return stored;
    qsizetype padding = 0;
    // At most two trailing "=" count as padding; a third one fails the alphabet check below.
    while (padding < 2 && stored.at(size - 1 - padding) == u'=')
        ++padding;
    for (qsizetype i = 0; i < size - padding; ++i) {
        if (!isBase64Char(stored.at(i)))
            return stored;
    }

    // toLatin1 loses nothing here, because every character has been checked to be in the Base64
    // alphabet or "=".
    const QByteArray encoded = stored.toLatin1();
    const QByteArray bytes = QByteArray::fromBase64(encoded);
    // Unused bits must be zero, as an encoder leaves them; otherwise this is
    // some other text that merely looks like Base64.
    if (bytes.toBase64() != encoded)
        return stored;
    // A plain password such as "admin123" is also well-formed Base64, but its
    // "decoded" bytes are not text anyone typed.
    QStringDecoder toUtf16(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // A stateless decoder flags bytes that are not valid UTF-8 through hasError() rather than
    // letting them pass as text.
    const QString text = toUtf16(bytes);
    if (toUtf16.hasError())
        return stored;
    for (const QChar c : text) {
        // A control character such as NUL in the decoded text makes the stored text count as the
        // plain password.
        if (c.category() == QChar::Other_Control)
            return stored;
    }
    return text;
}

QString SysSettings::encodePassword(const QString& plain)
{
    // Ordinary text comes back unchanged through decodePassword(); the empty password encodes to
    // empty text, which decodePassword() also returns as it stands.
    return QString::fromLatin1(plain.toUtf8().toBase64());
}
