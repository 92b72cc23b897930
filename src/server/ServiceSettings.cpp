/*
 * Reads the [Service] section of the ini file into a ServiceSettings. DataDir is required and must
 * already exist; the other keys fall back to defaults. Relative folders resolve against the ini
 * file's own folder. Every folder value ends in "/", so paths are built by plain concatenation, as
 * in cataloguePath and accountSetPath. Any bad or missing required value throws std::runtime_error
 * with a message naming the key or file.
 */
#include "server/ServiceSettings.h"

#include "data/IniFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <stdexcept>

namespace {

constexpr QStringView kSection = u"Service";

[[noreturn]] void fail(const QString& message)
{
    throw std::runtime_error(message.toStdString());
}

QString folder(const QDir& base, const QString& path)
{
    // Example: base /srv/app with path "data/../shop" becomes /srv/app/shop/. An absolute path
    // ignores base.
    QString absolute = QDir::cleanPath(base.absoluteFilePath(QDir::fromNativeSeparators(path)));
    if (!absolute.endsWith(u'/'))
        absolute += u'/';
    return absolute;
}

QString text(const IniFile& ini, QStringView key, const QString& fallback)
{
    const auto value = ini.value(kSection, key);
    // An empty value counts as missing, so "Port=" gives the default 9290.
    return value && !value->isEmpty() ? *value : fallback;
}

quint16 portOf(const QString& value, QStringView key)
{
    bool ok = false;
    const uint port = value.toUInt(&ok);
    // Rejects 0 and anything above 65535. toUInt also fails on non-digit or negative text such as
    // "-1".
    if (!ok || port == 0 || port > 65535)
        fail(QStringLiteral("设置 %1 不是有效的端口号：%2").arg(key.toString(), value));
    return static_cast<quint16>(port);
}

void makeFolder(const QString& path, QStringView key)
{
    if (!QDir().mkpath(path))
        fail(QStringLiteral("无法创建 %1 指定的文件夹 %2").arg(key.toString(), path));
}

} // namespace

QString ServiceSettings::defaultPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/holmsale-server.ini");
}

ServiceSettings ServiceSettings::load(const QString& path, bool makeFolders)
{
    IniFile ini(path);
    if (!ini.exists())
        fail(QStringLiteral("找不到设置文件 %1").arg(path));
    if (!ini.load())
        fail(QStringLiteral("无法读取设置文件 %1").arg(path));
    const QDir base = QFileInfo(path).absoluteDir();

    ServiceSettings s;
    const QString dataDir = text(ini, u"DataDir", {});
    if (dataDir.isEmpty())
        fail(QStringLiteral("设置文件 %1 缺少 [Service] 下的 DataDir").arg(path));
    s.dataDir = folder(base, dataDir);
    if (!QFileInfo(s.dataDir).isDir())
        fail(QStringLiteral("数据文件夹 %1 不存在").arg(s.dataDir));

    const QString address = text(ini, u"BindAddress", QStringLiteral("127.0.0.1"));
    if (!s.bindAddress.setAddress(address))
        fail(QStringLiteral("设置 BindAddress 不是有效的地址：%1").arg(address));
    s.port = portOf(text(ini, u"Port", QStringLiteral("9290")), u"Port");
    s.firebirdHost = text(ini, u"FirebirdHost", QStringLiteral("127.0.0.1"));
    // Checked as a port number, then stored back as text.
    s.firebirdPort = QString::number(portOf(text(ini, u"FirebirdPort", QStringLiteral("3050")), u"FirebirdPort"));

    // The defaults chain: BackupDir falls back to DataDir plus Backup/, and TempDir to the
    // resolved BackupDir plus Temp/. Setting only BackupDir therefore moves the default TempDir as
    // well.
    s.backupDir = folder(base, text(ini, u"BackupDir", s.dataDir + QStringLiteral("Backup/")));
    s.tempDir = folder(base, text(ini, u"TempDir", s.backupDir + QStringLiteral("Temp/")));
    s.reportTemplatesDir = folder(base, text(ini, u"ReportTemplates",
                                             QCoreApplication::applicationDirPath() + QStringLiteral("/ReportTemplates/")));
    // Without makeFolders, the backup and temp folders are neither checked nor created here.
    if (makeFolders) {
        makeFolder(s.backupDir, u"BackupDir");
        makeFolder(s.tempDir, u"TempDir");
    }
    return s;
}

QString ServiceSettings::cataloguePath() const
{
    return dataDir + QString::fromLatin1(kServerCatalogueFileName);
}

QString ServiceSettings::accountSetPath(const QString& accountSet) const
{
    return dataDir + accountSet + QStringLiteral(".FDB");
}
