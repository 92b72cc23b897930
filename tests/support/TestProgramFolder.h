#pragma once

#include "data/fb/Database.h"
#include "support/QtPrinters.h"

#include <QString>
#include <QTemporaryDir>

// A throw-away program folder (Data/, Backup/, GridDB/, ...) whose databases
// are copies of the generated template and catalogue.
class TestProgramFolder {
public:
    TestProgramFolder();

    // The folder, ending with "/", as the program keeps it.
    QString path() const;
    QString dataDir() const;

    // Copies the template to Data/<name>.FDB and returns that path.
    QString addAccountSet(const QString& name = QStringLiteral("test"));
    fb::Database openAccountSet(const QString& name = QStringLiteral("test"));
    fb::Database openCatalogue();

    static QString templateFile();
    static QString catalogueFile();
    static QString embeddedUser();

private:
    QTemporaryDir dir_;
};
