#pragma once

#include <QString>
#include <QStringView>

// Section and key names of SysSet.ini, spelled once. Each constant is named
// exactly like the key it stands for, so a grep for the key finds its users.
namespace SettingKeys {
// Sections
inline constexpr QStringView FloatSet = u"FloatSet";
inline constexpr QStringView SysSet = u"SysSet";
inline constexpr QStringView Servercfg = u"Servercfg";

// FloatSet: display formats of prices, quantities and amounts
inline constexpr QStringView PriceSet = u"PriceSet";
inline constexpr QStringView CountSet = u"CountSet";
inline constexpr QStringView MoneySet = u"MoneySet";

// SysSet
inline constexpr QStringView SavedPopPrint = u"SavedPopPrint";
inline constexpr QStringView SaveAndSh = u"SaveAndSh";
inline constexpr QStringView DefaultEmp = u"DefaultEmp";
inline constexpr QStringView DefaultCK = u"DefaultCK";
inline constexpr QStringView FontSize = u"FontSize";
inline constexpr QStringView MultiDB = u"MultiDB";
inline constexpr QStringView iPage = u"iPage";
inline constexpr QStringView PageCount = u"PageCount";
inline constexpr QStringView IfLogin = u"IfLogin";
inline constexpr QStringView ManType = u"ManType";
inline constexpr QStringView AutoDir = u"AutoDir";
inline constexpr QStringView HelpTip = u"HelpTip";
inline constexpr QStringView DBType = u"DBType";
inline constexpr QStringView AutoSpCode = u"AutoSpCode";
inline constexpr QStringView AutoEmpCode = u"AutoEmpCode";
inline constexpr QStringView AutoCusCode = u"AutoCusCode";
inline constexpr QStringView LastLoginUser = u"LastLoginUser";
inline constexpr QStringView iOutPriceInCos = u"iOutPriceInCos";
inline constexpr QStringView iDefaultUI = u"iDefaultUI";
inline constexpr QStringView iInPriceInCos = u"iInPriceInCos";
inline constexpr QStringView iPageSize = u"iPageSize";
inline constexpr QStringView iStockTip = u"iStockTip";
inline constexpr QStringView iShowZero = u"iShowZero";
inline constexpr QStringView iShowWarning = u"iShowWarning";
inline constexpr QStringView SpState = u"SpState";
inline constexpr QStringView SameSpName = u"SameSpName";
inline constexpr QStringView SameSpKg = u"SameSpKg";
inline constexpr QStringView IME = u"IME";
inline constexpr QStringView Printer = u"Printer";
inline constexpr QStringView printfclosefrm = u"printfclosefrm";
inline constexpr QStringView reportsstate = u"reportsstate";
inline constexpr QStringView NewDBPwd = u"NewDBPwd";

// Servercfg
inline constexpr QStringView ServerIP = u"ServerIP";
inline constexpr QStringView LoginNetName = u"LoginNetName";
inline constexpr QStringView PWD = u"PWD";
inline constexpr QStringView ServerPort = u"ServerPort";
inline constexpr QStringView UKEY = u"UKEY";
inline constexpr QStringView LocalUser = u"LocalUser";
inline constexpr QStringView CloudUser = u"CloudUser";
inline constexpr QStringView CloudPort = u"CloudPort";
inline constexpr QStringView ServicePort = u"ServicePort";
inline constexpr QStringView WireCompression = u"WireCompression";
} // namespace SettingKeys

// Everything in the program folder's SysSet.ini. Get one from readDefaults()
// or load(); a default-constructed object holds zeros and empty texts, not
// the program's defaults. Flags are 1/0 as they are stored.
struct SysSettings {
    // Values of DBType (and MultiDB): where the account sets live.
    static constexpr int DbLocal = 326;
    static constexpr int DbLanServer = 929;
    static constexpr int DbCloud = 912;

    // FloatSet
    QString priceSet;
    QString countSet;
    QString moneySet;

    // SysSet
    int savedPopPrint = 0;
    int saveAndSh = 0;
    QString defaultEmp;
    QString defaultCK;
    int fontSize = 0;
    int multiDB = 0;
    int iPage = 0;
    int pageCount = 0;
    int ifLogin = 0;
    int manType = 0;
    QString autoDir;
    int helpTip = 0;
    int dbType = 0;
    int autoSpCode = 0;
    int autoEmpCode = 0;
    int autoCusCode = 0;
    QString lastLoginUser;
    int iOutPriceInCos = 0;
    int iDefaultUI = 0;
    int iInPriceInCos = 0;
    int iPageSize = 0;
    int iStockTip = 0;
    int iShowZero = 0;
    int iShowWarning = 0;
    int spState = 0;
    int sameSpName = 0;
    int sameSpKg = 0;
    QString ime;
    QString printer;
    int printfCloseFrm = 0;
    int reportsState = 0;
    QString newDBPwd; // password given to a new account set

    // Servercfg
    QString serverIP;
    QString loginNetName;
    QString pwd; // decoded; the file holds it Base64-encoded
    QString serverPort;
    QString ukey;      // cloud key
    QString localUser; // database user for local embedded files
    QString cloudUser;
    QString cloudPort;
    QString servicePort;     // TCP port of the server service (dir / bak / DBK)
    int wireCompression = 0; // 1: the LAN kind asks the server to compress (the cloud kind always does)

    static QString fileName(); // "SysSet.ini"
    // programDir is the program folder; a missing trailing separator is added.
    static QString filePath(const QString& programDir);

    // Writes a new file with the values a fresh installation starts with.
    // Returns false, touching nothing, when the file is already there.
    // Throws std::runtime_error when it cannot be written.
    static bool createIfMissing(const QString& programDir);

    static SysSettings readDefaults(const QString& programDir);

    // Missing keys and numbers that do not parse as integers take their
    // defaults. Never creates the file. Throws std::runtime_error when the
    // file exists but cannot be read, rather than quietly running on defaults
    // that may point at the wrong database.
    static SysSettings load(const QString& programDir);

    // Changes one key, keeping the rest of the file; see IniFile::writeValue.
    static void writeKey(const QString& programDir, QStringView section, QStringView key, const QString& value);
    // Stores PWD encoded, as load() expects it.
    static void writePassword(const QString& programDir, const QString& plain);

    // PWD is kept Base64-encoded, but a file made at installation holds the
    // plain default, so text that is not strict Base64 of UTF-8 text is taken
    // as the password itself.
    static QString decodePassword(const QString& stored);
    static QString encodePassword(const QString& plain);
};
