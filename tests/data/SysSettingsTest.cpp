/*
 * Exercises SysSettings and IniFile against a real settings file in a temporary folder. The tests
 * cover four areas: creating a file with fixed contents and owner-only mode, reading with
 * fallbacks to the read defaults, rewriting one key while keeping every other byte, and encoding
 * the server password. Every test uses the SettingsFolder fixture, which supplies the folder path
 * with its trailing slash and raw byte helpers. Because of that, expectations can compare exact
 * file text wherever layout matters, not just parsed values. Aliases such as SettingsCreation only
 * group tests under separate names and share that one fixture.
 */
#include "data/SysSettings.h"
#include "data/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace K = SettingKeys;

// Readable failure messages for QString comparisons (found by ADL).
static void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// "600"-style octal mode, so a failure shows what the bits actually were.
std::string modeOf(const QString& path)
{
    // Each digit below sums read=4, write=2 and execute=1 for one class of user, so read and write
    // for the owner with nothing else gives "600".
    const QFileDevice::Permissions p = QFileInfo(path).permissions();
    auto digit = [&](QFileDevice::Permission r, QFileDevice::Permission w, QFileDevice::Permission x) {
        return char('0' + (p.testFlag(r) ? 4 : 0) + (p.testFlag(w) ? 2 : 0) + (p.testFlag(x) ? 1 : 0));
    };
    // Digits come in owner, group, other order, so rw for the owner and r for everyone else comes
    // out as "644".
    return {digit(QFileDevice::ReadOwner, QFileDevice::WriteOwner, QFileDevice::ExeOwner),
            digit(QFileDevice::ReadGroup, QFileDevice::WriteGroup, QFileDevice::ExeGroup),
            digit(QFileDevice::ReadOther, QFileDevice::WriteOther, QFileDevice::ExeOther)};
}

// This is rw-r--r--, which modeOf shows as "644". Tests set it first so that a later "600" proves
// the code under test narrowed the mode.
constexpr auto kWorldReadable =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;

// Gives each test its own empty temporary folder, which is removed with the QTemporaryDir when the
// test ends, so no test sees another test's settings file.
class SettingsFolder : public ::testing::Test {
protected:
    // Stops the test before any file work if the temporary folder could not be made.
    void SetUp() override { ASSERT_TRUE(m_tmp.isValid()); }

    // The program folder always reaches us with its trailing separator.
    QString dir() const { return m_tmp.path() + u'/'; }
    // The path comes from SysSettings::filePath, so the tests follow whatever file name it places
    // inside the folder.
    QString iniPath() const { return SysSettings::filePath(dir()); }

    // Writes the bytes exactly as given, with no newline translation, so CRLF, a BOM or non-UTF-8
    // bytes reach the code under test unchanged. Truncate replaces any earlier content. A failed
    // ASSERT here returns only from this helper, not from the calling test.
    void writeIni(const std::string& bytes) const
    {
        QFile f(iniPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(bytes.data(), qint64(bytes.size())), qint64(bytes.size()));
    }

    // Returns the raw bytes. A missing or unreadable file yields a marker text, so the comparison
    // fails with a readable value instead of quietly matching an empty expectation.
    std::string readIni() const
    {
        QFile f(iniPath());
        if (!f.open(QIODevice::ReadOnly))
            return "<unreadable>";
        return f.readAll().toStdString();
    }

private:
    QTemporaryDir m_tmp;
};

// ---------------------------------------------------------------------------
// A new file

using SettingsCreation = SettingsFolder;

TEST_F(SettingsCreation, WritesTheCreatedValuesInFileOrder)
{
    // A true result means the file was made; an existing file gives false, as a later test checks.
    ASSERT_TRUE(SysSettings::createIfMissing(dir()));

    // The whole file, line by line: order and section spelling matter to the
    // older program versions that share these files.
    const QStringList expected = {
        "[FloatSet]",
        "PriceSet=0.00",
        "CountSet=0.",
        "MoneySet=0.00",
        "[SysSet]",
        "SavedPopPrint=0",
        "SaveAndSh=0",
        "DefaultEmp=",
        "DefaultCK=",
        "FontSize=8",
        "MultiDB=326",
        "iPage=0",
        "PageCount=100",
        "IfLogin=0",
        "ManType=0",
        "AutoDir=" + dir() + "Backup",
        "HelpTip=0",
        "DBType=326",
        "AutoSpCode=1",
        "AutoEmpCode=1",
        "AutoCusCode=1",
        "LastLoginUser=admin",
        "iOutPriceInCos=0",
        "iDefaultUI=1",
        "iInPriceInCos=0",
        "iPageSize=50",
        "iStockTip=0",
        "iShowZero=0",
        "iShowWarning=0",
        "SpState=0",
        "[Servercfg]",
        "ServerIP=127.0.0.1",
        "LoginNetName=SYSDBA",
        "PWD=958",
        "", // after the final line end
    };
    // Splitting on LF alone leaves any CR at the line ends, where it would fail the comparison, so
    // this also checks that a new file uses LF endings.
    const QStringList actual = QString::fromStdString(readIni()).split(u'\n');
    for (qsizetype i = 0; i < std::max(expected.size(), actual.size()); ++i) {
        SCOPED_TRACE("line " + std::to_string(i + 1));
        EXPECT_EQ(actual.value(i, "<none>"), expected.value(i, "<none>"));
    }

    // These keys are read by load but must not be written at creation; a false result from value
    // shows the key is absent from the file.
    IniFile ini(iniPath());
    ASSERT_TRUE(ini.load());
    const std::pair<QStringView, QStringView> onlyRead[] = {
        {K::SysSet, K::SameSpName},   {K::SysSet, K::SameSpKg},       {K::SysSet, K::IME},
        {K::SysSet, K::Printer},      {K::SysSet, K::printfclosefrm}, {K::SysSet, K::reportsstate},
        {K::SysSet, K::NewDBPwd},     {K::Servercfg, K::ServerPort},  {K::Servercfg, K::UKEY},
        {K::Servercfg, K::LocalUser}, {K::Servercfg, K::CloudUser},   {K::Servercfg, K::CloudPort},
    };
    for (const auto& [section, key] : onlyRead)
        EXPECT_FALSE(ini.value(section, key)) << key.toString().toStdString();
}

TEST_F(SettingsCreation, NewFileIsOwnerOnlyAndLoadsAsCreated)
{
    ASSERT_TRUE(SysSettings::createIfMissing(dir()));
    // A newly created file is readable and writable by its owner only.
    EXPECT_EQ(modeOf(iniPath()), "600");

    const SysSettings s = SysSettings::load(dir());
    EXPECT_EQ(s.countSet, "0."); // the created value, not the read default "0.00"
    EXPECT_EQ(s.pwd, "958");     // stored plain, still the same password
    EXPECT_EQ(s.autoDir, dir() + "Backup");
    // The DBType=326 written at creation loads as the DbLocal constant.
    EXPECT_EQ(s.dbType, SysSettings::DbLocal);
}

TEST_F(SettingsCreation, ExistingFileIsNotTouched)
{
    // The CRLF content and the 644 mode both differ from what creation would produce, so any
    // rewrite or chmod by createIfMissing would show.
    const std::string mine = "[SysSet]\r\nFontSize=12\r\n";
    writeIni(mine);
    ASSERT_TRUE(QFile::setPermissions(iniPath(), kWorldReadable));

    // False means nothing was created; both the bytes and the mode must stay exactly as they were.
    EXPECT_FALSE(SysSettings::createIfMissing(dir()));
    EXPECT_EQ(readIni(), mine);
    EXPECT_EQ(modeOf(iniPath()), "644");
}

// ---------------------------------------------------------------------------
// Reading

using SettingsReading = SettingsFolder;

TEST_F(SettingsReading, MissingAndEmptyFilesGiveTheReadDefaults)
{
    // Each table pairs a key name, used only in failure messages, with a pointer to member, so one
    // loop checks every field. The same tables are checked against readDefaults, against load of a
    // missing file and against load of an empty file.
    struct IntField {
        const char* name;
        int SysSettings::*field;
        int expected;
    };
    const IntField ints[] = {
        {"SavedPopPrint", &SysSettings::savedPopPrint, 0},
        {"SaveAndSh", &SysSettings::saveAndSh, 0},
        {"FontSize", &SysSettings::fontSize, 8},
        {"MultiDB", &SysSettings::multiDB, 326},
        {"iPage", &SysSettings::iPage, 0},
        {"PageCount", &SysSettings::pageCount, 100},
        {"IfLogin", &SysSettings::ifLogin, 0},
        {"ManType", &SysSettings::manType, 0},
        {"HelpTip", &SysSettings::helpTip, 0},
        {"DBType", &SysSettings::dbType, 326},
        {"AutoSpCode", &SysSettings::autoSpCode, 1},
        {"AutoEmpCode", &SysSettings::autoEmpCode, 1},
        {"AutoCusCode", &SysSettings::autoCusCode, 1},
        {"iOutPriceInCos", &SysSettings::iOutPriceInCos, 0},
        {"iDefaultUI", &SysSettings::iDefaultUI, 1},
        {"iInPriceInCos", &SysSettings::iInPriceInCos, 0},
        {"iPageSize", &SysSettings::iPageSize, 50},
        {"iStockTip", &SysSettings::iStockTip, 0},
        {"iShowZero", &SysSettings::iShowZero, 0},
        {"iShowWarning", &SysSettings::iShowWarning, 0},
        {"SpState", &SysSettings::spState, 0},
        {"SameSpName", &SysSettings::sameSpName, 0},
        {"SameSpKg", &SysSettings::sameSpKg, 0},
        {"printfclosefrm", &SysSettings::printfCloseFrm, 0},
        {"reportsstate", &SysSettings::reportsState, 0},
    };
    struct TextField {
        const char* name;
        QString SysSettings::*field;
        QString expected;
    };
    // The AutoDir default is built from the folder passed in, here dir() + "Backup", so it differs
    // from test to test.
    const TextField texts[] = {
        {"PriceSet", &SysSettings::priceSet, "0.00"},
        {"CountSet", &SysSettings::countSet, "0.00"},
        {"MoneySet", &SysSettings::moneySet, "0.00"},
        {"DefaultEmp", &SysSettings::defaultEmp, ""},
        {"DefaultCK", &SysSettings::defaultCK, ""},
        {"AutoDir", &SysSettings::autoDir, dir() + "Backup"},
        {"LastLoginUser", &SysSettings::lastLoginUser, "admin"},
        {"IME", &SysSettings::ime, ""},
        {"Printer", &SysSettings::printer, "请选择打印机"},
        {"NewDBPwd", &SysSettings::newDBPwd, "958"},
        {"ServerIP", &SysSettings::serverIP, "127.0.0.1"},
        {"LoginNetName", &SysSettings::loginNetName, "SYSDBA"},
        {"PWD", &SysSettings::pwd, "958"},
        {"ServerPort", &SysSettings::serverPort, "9291"},
        {"UKEY", &SysSettings::ukey, ""},
        {"LocalUser", &SysSettings::localUser, "SYSDBA"},
        {"CloudUser", &SysSettings::cloudUser, "SYSDBA"},
        {"CloudPort", &SysSettings::cloudPort, "9291"},
    };
    // s.*f.field reads the member that the pointer names from the given settings object.
    auto expectDefaults = [&](const SysSettings& s) {
        for (const auto& f : ints)
            EXPECT_EQ(s.*f.field, f.expected) << f.name;
        for (const auto& f : texts)
            EXPECT_EQ(s.*f.field, f.expected) << f.name;
    };

    {
        SCOPED_TRACE("readDefaults");
        expectDefaults(SysSettings::readDefaults(dir()));
    }
    {
        SCOPED_TRACE("missing file");
        expectDefaults(SysSettings::load(dir()));
        EXPECT_FALSE(QFile::exists(iniPath())) << "load must not create the file";
    }
    {
        SCOPED_TRACE("empty file");
        writeIni("");
        expectDefaults(SysSettings::load(dir()));
    }
}

TEST_F(SettingsReading, SectionAndKeyNamesIgnoreCase)
{
    // Every section and key is spelled in a different case from the canonical names, yet all four
    // values must still be found.
    writeIni("[sysset]\nipagesize=80\nDBTYPE=929\n[SERVERCFG]\nserverip=192.168.1.20\n"
             "[floatset]\ncountset=0.000\n");
    const SysSettings s = SysSettings::load(dir());
    EXPECT_EQ(s.iPageSize, 80);
    // DBType=929 loads as the DbLanServer constant.
    EXPECT_EQ(s.dbType, SysSettings::DbLanServer);
    EXPECT_EQ(s.serverIP, "192.168.1.20");
    EXPECT_EQ(s.countSet, "0.000");
}

TEST_F(SettingsReading, NumbersThatDoNotParseTakeTheDefault)
{
    // Keys whose defaults are not 0, so a failed parse that yields 0 shows.
    struct Case {
        const char* stored;
        std::optional<int> parsed;
    };
    // A value counts only if its whole trimmed text is a decimal int that fits. Trailing letters,
    // fractions, a hex prefix, empty text and 99999999999 (above 2147483647) all fall back to the
    // default, while surrounding spaces and a leading minus are accepted.
    const Case cases[] = {
        {"abc", std::nullopt},
        {"", std::nullopt},
        {"12abc", std::nullopt},
        {"1.5", std::nullopt},
        {"0x10", std::nullopt},
        {"99999999999", std::nullopt},
        {"12", 12},
        {"  12  ", 12},
        {"-3", -3},
        {"0", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("stored \"") + c.stored + '"');
        const std::string v = c.stored;
        // The same text goes into four keys whose defaults are 8, 100, 326 and 50, so each key
        // shows whether it parsed or fell back.
        writeIni("[SysSet]\nFontSize=" + v + "\nPageCount=" + v + "\nDBType=" + v + "\niPageSize=" + v + "\n");
        const SysSettings s = SysSettings::load(dir());
        EXPECT_EQ(s.fontSize, c.parsed.value_or(8));
        EXPECT_EQ(s.pageCount, c.parsed.value_or(100));
        EXPECT_EQ(s.dbType, c.parsed.value_or(326));
        EXPECT_EQ(s.iPageSize, c.parsed.value_or(50));
    }
}

TEST_F(SettingsReading, WhatCountsAsAnEntry)
{
    // load ignores lines above the first section header, lines starting with ';' or '#', and any
    // later repeat of a key. Keys and values are trimmed, only the first '=' splits them, and an
    // empty value stays empty instead of taking the default.
    writeIni("FontSize=20\n" // above any section
             "[SysSet]\n"
             "; FontSize=12\n"
             "#DBType=929\n"
             "Printer=\n" // cleared on purpose: stays empty
             "iPageSize=20\n"
             "iPageSize=30\n" // a repeat does not count
             "  DefaultEmp =  张三  \n"
             "[Servercfg]\n"
             "UKEY=k=v==\n"    // only the first '=' separates
             "PageCount=7\n"); // wrong section
    const SysSettings s = SysSettings::load(dir());
    // FontSize=20 sits above every section and #DBType is a comment, so both fields keep their
    // defaults.
    EXPECT_EQ(s.fontSize, 8);
    EXPECT_EQ(s.dbType, 326);
    EXPECT_EQ(s.printer, "");
    EXPECT_EQ(s.iPageSize, 20);
    EXPECT_EQ(s.defaultEmp, "张三");
    EXPECT_EQ(s.ukey, "k=v==");
    // PageCount belongs to SysSet, so its entry under Servercfg is not used.
    EXPECT_EQ(s.pageCount, 100);

    IniFile ini(iniPath());
    ASSERT_TRUE(ini.load());
    // IniFile still keeps the entry above the sections, under the empty section name.
    EXPECT_EQ(ini.value(u"", K::FontSize), "20");
}

TEST_F(SettingsReading, WindowsFileWithBomAndChineseValues)
{
    // The UTF-8 byte order mark before the first header must not spoil the [SysSet] match, and the
    // CRLF endings must be stripped from the values.
    writeIni("\xEF\xBB\xBF[SysSet]\r\nDefaultCK=主仓库\r\nDefaultEmp=张三\r\nFontSize=10\r\n"
             "[Servercfg]\r\nPWD=5a+G56CB\r\n");
    const SysSettings s = SysSettings::load(dir());
    EXPECT_EQ(s.defaultCK, "主仓库");
    EXPECT_EQ(s.defaultEmp, "张三");
    EXPECT_EQ(s.fontSize, 10); // no stray '\r' left on the value
    // PWD holds base64, and load returns it decoded.
    EXPECT_EQ(s.pwd, "密码");
}

TEST_F(SettingsReading, UnreadableFileIsAnErrorNotDefaults)
{
    // A directory in the file's place cannot be read, even by root.
    ASSERT_TRUE(QDir(dir()).mkdir(SysSettings::fileName()));
    EXPECT_FALSE(IniFile(iniPath()).load());
    EXPECT_THROW(SysSettings::load(dir()), std::runtime_error);
    EXPECT_THROW(SysSettings::writeKey(dir(), K::SysSet, K::FontSize, "9"), std::runtime_error);
}

// ---------------------------------------------------------------------------
// Writing one key

using SettingsWriting = SettingsFolder;

// Puts CRLF after every line, the last one included.
std::string crlf(std::initializer_list<const char*> lines)
{
    std::string text;
    for (const char* line : lines)
        text += std::string(line) + "\r\n";
    return text;
}

TEST_F(SettingsWriting, ChangesOneKeyAndKeepsTheRest)
{
    // A hand-edited file from Windows.
    const std::string windows = crlf({
        "; 禾岚进销存",
        "[FloatSet]",
        "PriceSet=0.00",
        "",
        "[SysSet]",
        "# 由用户选择",
        "FontSize=8",
        "Legacy=keep me",
        "iPageSize = 50",
        "",
        "; 服务器",
        "[Servercfg]",
        "ServerIP=127.0.0.1",
    });
    // Each case starts from a fresh file, or no file, and compares the full bytes after one
    // writeKey. The expected texts show the rules. An existing key is replaced in place, keeping
    // its spacing around '='. Section and key match without regard to case but keep the file's
    // spelling. A new key goes right after the section's last entry, before blank and comment
    // lines. A missing section is appended. Line end style, BOM and unrelated bytes are kept, and
    // a missing file is created with LF endings.
    struct Case {
        const char* name;
        std::string before;
        QStringView section, key;
        QString value;
        std::string after;
    };
    const Case cases[] = {
        {"in place, spacing kept", windows, K::SysSet, K::iPageSize, "80",
         crlf({"; 禾岚进销存", "[FloatSet]", "PriceSet=0.00", "", "[SysSet]", "# 由用户选择", "FontSize=8",
               "Legacy=keep me", "iPageSize = 80", "", "; 服务器", "[Servercfg]", "ServerIP=127.0.0.1"})},
        {"other letter case keeps the file's spelling", windows, u"sysset", u"IPAGESIZE", "80",
         crlf({"; 禾岚进销存", "[FloatSet]", "PriceSet=0.00", "", "[SysSet]", "# 由用户选择", "FontSize=8",
               "Legacy=keep me", "iPageSize = 80", "", "; 服务器", "[Servercfg]", "ServerIP=127.0.0.1"})},
        {"new key after the section's last entry", windows, K::SysSet, K::DefaultCK, "主仓库",
         crlf({"; 禾岚进销存", "[FloatSet]", "PriceSet=0.00", "", "[SysSet]", "# 由用户选择", "FontSize=8",
               "Legacy=keep me", "iPageSize = 50", "DefaultCK=主仓库", "", "; 服务器", "[Servercfg]",
               "ServerIP=127.0.0.1"})},
        {"new key in the first section", windows, K::FloatSet, K::CountSet, "0.",
         crlf({"; 禾岚进销存", "[FloatSet]", "PriceSet=0.00", "CountSet=0.", "", "[SysSet]", "# 由用户选择",
               "FontSize=8", "Legacy=keep me", "iPageSize = 50", "", "; 服务器", "[Servercfg]", "ServerIP=127.0.0.1"})},
        {"new key in the last section", windows, K::Servercfg, K::PWD, "OTU4",
         crlf({"; 禾岚进销存", "[FloatSet]", "PriceSet=0.00", "", "[SysSet]", "# 由用户选择", "FontSize=8",
               "Legacy=keep me", "iPageSize = 50", "", "; 服务器", "[Servercfg]", "ServerIP=127.0.0.1", "PWD=OTU4"})},
        {"new section at the end", "[SysSet]\r\nFontSize=8\r\n", u"Extra", u"A", "1",
         crlf({"[SysSet]", "FontSize=8", "[Extra]", "A=1"})},
        {"no line end after the last line", "[SysSet]\nFontSize=8", K::SysSet, K::DBType, "929",
         "[SysSet]\nFontSize=8\nDBType=929\n"},
        {"repeated key: the first one changes", "[SysSet]\nFontSize=9\nFontSize=10\n", K::SysSet, K::FontSize, "12",
         "[SysSet]\nFontSize=12\nFontSize=10\n"},
        {"commented-out key is not the key", "[SysSet]\n;FontSize=8\n", K::SysSet, K::FontSize, "9",
         "[SysSet]\nFontSize=9\n;FontSize=8\n"},
        {"same key above the sections is another key", "FontSize=1\n[SysSet]\n", K::SysSet, K::FontSize, "9",
         "FontSize=1\n[SysSet]\nFontSize=9\n"},
        {"BOM kept once, foreign bytes untouched", "\xEF\xBB\xBF[SysSet]\r\nDefaultEmp=\xD5\xC5\xC8\xFD\r\n", K::SysSet,
         K::FontSize, "9", "\xEF\xBB\xBF[SysSet]\r\nDefaultEmp=\xD5\xC5\xC8\xFD\r\nFontSize=9\r\n"},
        {"missing file: new with LF", "", K::SysSet, K::FontSize, "9", "[SysSet]\nFontSize=9\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing the file first makes the "missing file" case truly start without one, because
        // writeIni is skipped when before is empty.
        QFile::remove(iniPath());
        if (!c.before.empty())
            writeIni(c.before);
        SysSettings::writeKey(dir(), c.section, c.key, c.value);
        EXPECT_EQ(readIni(), c.after);
    }
}

TEST_F(SettingsWriting, LeavesTheFileReadableByItsOwnerOnly)
{
    // The file starts at 644, and one write must narrow it to 600 even though the file already
    // existed.
    writeIni("[SysSet]\nFontSize=8\n");
    ASSERT_TRUE(QFile::setPermissions(iniPath(), kWorldReadable));
    ASSERT_EQ(modeOf(iniPath()), "644");

    SysSettings::writeKey(dir(), K::SysSet, K::FontSize, "9");
    EXPECT_EQ(modeOf(iniPath()), "600");
}

TEST_F(SettingsWriting, RefusesWhatWouldNotReadBackAsOneEntry)
{
    struct Case {
        const char* name;
        QStringView section, key;
        QString value;
    };
    // Each input would read back as extra lines, a different key or a different section. writeKey
    // must throw std::invalid_argument and leave the file unchanged byte for byte.
    const Case cases[] = {
        {"line break in value", K::SysSet, K::DefaultEmp, "x\n[Servercfg]\nPWD=1"},
        {"carriage return in value", K::SysSet, K::DefaultEmp, "x\r"},
        {"'=' in key", K::SysSet, u"a=b", "1"},
        {"empty key", K::SysSet, u"", "1"},
        {"comment key", K::SysSet, u";x", "1"},
        {"']' in section", u"a]b", K::FontSize, "1"},
    };
    const std::string original = "[SysSet]\nFontSize=8\n";
    writeIni(original);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(SysSettings::writeKey(dir(), c.section, c.key, c.value), std::invalid_argument);
        EXPECT_EQ(readIni(), original);
    }
}

TEST_F(SettingsWriting, FailureMessageNamesTheFile)
{
    // A folder that does not exist makes the write fail. The message, read back from what() as
    // UTF-8, must contain the full file path with native separators, including the non-ASCII
    // folder name.
    const QString missingFolder = dir() + "不存在/";
    try {
        SysSettings::writeKey(missingFolder, K::SysSet, K::FontSize, "9");
        FAIL() << "writing into a missing folder succeeded";
    } catch (const std::runtime_error& e) {
        const QString message = QString::fromUtf8(e.what());
        EXPECT_TRUE(message.contains(QDir::toNativeSeparators(SysSettings::filePath(missingFolder)))) << e.what();
    }
}

// ---------------------------------------------------------------------------
// The server password

using SettingsPassword = SettingsFolder;

TEST_F(SettingsPassword, DecodesStrictBase64OfTextOnly)
{
    struct Case {
        QString stored;
        QString expected;
    };
    // The stored text is decoded only when it is strictly well-formed base64. That means a length
    // that is a multiple of 4, at most two padding characters and only at the end, base64
    // characters only, zero unused bits, and decoded bytes that form text without NUL. Anything
    // else is returned unchanged, which is how the plain "958" of a new file loads as itself.
    const Case cases[] = {
        {"OTU4", "958"},
        {"OTU4OQ==", "9589"},
        {"5a+G56CB", "密码"},
        {"958", "958"}, // the plain value a new file holds
        {"", ""},
        {"OTU", "OTU"}, // length not a multiple of 4
        {"OTU4=", "OTU4="},
        {"OT=U", "OT=U"}, // padding inside
        {"A===", "A==="}, // too much padding
        {"====", "===="},
        {"OT U", "OT U"},
        {"OTU*", "OTU*"},
        {"OTU4OR==", "OTU4OR=="}, // non-zero unused bits
        {"admin123", "admin123"}, // well-formed, but decodes to no text
        {"AAAA", "AAAA"},         // decodes to NUL bytes
    };
    for (const Case& c : cases)
        EXPECT_EQ(SysSettings::decodePassword(c.stored), c.expected) << c.stored.toStdString();
}

TEST_F(SettingsPassword, EncodeDecodeRoundTrip)
{
    // Standard padded base64 is expected. The plain values cover inputs of 1, 2 and 3 bytes and
    // multi-byte characters, so every padding length makes the round trip.
    EXPECT_EQ(SysSettings::encodePassword("958"), "OTU4");
    for (const QString plain : {"958", "新密码", "p@ss word==", "a", "ab"}) {
        EXPECT_EQ(SysSettings::decodePassword(SysSettings::encodePassword(plain)), plain) << plain.toStdString();
    }
}

TEST_F(SettingsPassword, StoredEncodedAndLoadedDecoded)
{
    ASSERT_TRUE(SysSettings::createIfMissing(dir()));
    // writePassword stores the encoded form under Servercfg/PWD, and load decodes it back.
    SysSettings::writePassword(dir(), "新密码");

    IniFile ini(iniPath());
    ASSERT_TRUE(ini.load());
    EXPECT_EQ(ini.value(K::Servercfg, K::PWD), "5paw5a+G56CB");
    EXPECT_EQ(SysSettings::load(dir()).pwd, "新密码");
}

} // namespace
