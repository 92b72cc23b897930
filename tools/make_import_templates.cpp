// Writes the spreadsheet import templates into the program folder's Excel/:
// one workbook per import kind whose first row holds the field captions, so
// the import screen maps every column by itself.

#include "common/WorkbookWriter.h"
#include "masterdata/ImportKinds.h"

#include <QCoreApplication>
#include <QDir>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_import_templates <Excel folder>\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(folder.path())) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }
    for (const ImportKinds::Kind& kind : ImportKinds::all()) {
        TableSnapshot table;
        table.sheetName = kind.caption;
        for (const ImportKinds::Field& f : kind.fields)
            table.headers << f.caption;
        QString error;
        if (!WriteWorkbook(folder.filePath(kind.templateFile), table, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
    }
    return 0;
}
