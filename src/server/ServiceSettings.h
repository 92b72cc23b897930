#pragma once

#include <QHostAddress>
#include <QString>

// The service's own settings file (INI, section [Service]). Folders come back
// absolute and ending with "/": they are handed to the Firebird server, which
// does not know the service's working folder, and "dir" is used verbatim as
// a path prefix by the program.
struct ServiceSettings {
    QString dataDir;          // DataDir: the catalogue and the account-set files
    QHostAddress bindAddress; // BindAddress, default 127.0.0.1
    quint16 port = 9290;      // Port
    QString firebirdHost;     // FirebirdHost, default 127.0.0.1
    QString firebirdPort;     // FirebirdPort, default 3050
    QString backupDir;        // BackupDir, default DataDir + "Backup/": backups taken by "bak"
    QString tempDir;          // TempDir, default BackupDir + "Temp/": transient copies for "DBK"
    // ReportTemplates, default "ReportTemplates/" beside the program: the
    // starting print templates a new account set gets (templates.tsv).
    QString reportTemplatesDir;

    // holmsale-server.ini beside the executable.
    static QString defaultPath();

    // Relative folders are taken relative to the file's folder. Throws
    // std::runtime_error (Chinese text) for a missing file, a missing or
    // absent DataDir, an address or port that does not parse, or a backup
    // folder that cannot be created: a service that quietly ran on defaults
    // could serve the wrong folder.
    // `makeFolders` false leaves the backup folders alone: the account-set
    // commands run as root must not create them, or the service, running as
    // the Firebird server's user, could not write into them.
    static ServiceSettings load(const QString& path, bool makeFolders = true);

    QString cataloguePath() const;
    QString accountSetPath(const QString& accountSet) const;
};

// The catalogue's file name on the server, as the program asks for it.
inline constexpr auto kServerCatalogueFileName = "Mutildb.FDB";
