// Draws the main window with its home page on a real X display and saves a
// picture of each home-page tab and of a few screens, for the documentation:
//   screenshot <output folder> <template folder>
// Runs on the demo account set (a year of a small shop's business, built from
// the template first), logged in as admin.

#include "app/Screens.h"
#include "app/UnitMain.h"
#include "app/Unit_UI.h"
#include "bills/BillScreens.h"
#include "common/WidgetUiHost.h"
#include "data/AppContext.h"
#include "data/TemplateBuilder.h"
#include "data/UnitDm.h"
#include "data/fb/Error.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "demo/DemoAccountSet.h"
#include "demo/DemoShop.h"
#include "masterdata/Unit_ExcelImport.h"
#include "reports/print/PrintReports.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

namespace {

// Runs a local event loop for ms milliseconds so windows can lay out and paint before being
// pictured.
void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Fails if the copy or the permission change fails; the permission change makes the copy writable
// for the engine.
bool copyInto(const QString& from, const QString& to)
{
    return QFile::copy(from, to) && QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: screenshot <output folder> <template folder>\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    const QString templates = QString::fromLocal8Bit(argv[2]) + QLatin1Char('/');
    QDir().mkpath(out);

    // Static so the installed host outlives main's locals and stays valid until the program ends.
    static WidgetUiHost host;
    installUiHost(&host);
    // Holds the program folder with the catalogue and the demo account set; it is removed when
    // main returns.
    QTemporaryDir folder;
    const QString programDir = folder.path() + QLatin1Char('/');
    QDir(programDir).mkpath(QStringLiteral("Data"));
    QDir(programDir).mkpath(QStringLiteral("Backup"));
    if (!copyInto(templates + QString::fromLatin1(TemplateBuilder::kCatalogueFileName),
                  programDir + QStringLiteral("Data/") + QString::fromLatin1(TemplateBuilder::kCatalogueFileName))) {
        std::fprintf(stderr, "screenshot: cannot copy the catalogue\n");
        return 1;
    }
    // Only fb::Error is caught here; any other exception from building the demo data leaves main
    // uncaught.
    try {
        DemoAccountSet::writeFile(templates + QString::fromLatin1(TemplateBuilder::kTemplateFileName),
                                  programDir + QStringLiteral("Data/演示账套.FDB"),
                                  SysSettings::readDefaults(QString()).localUser, DemoAccountSet::Options{});
    } catch (const fb::Error& e) {
        std::fprintf(stderr, "screenshot: the demo account set failed: %s\n", qPrintable(e.message()));
        return 1;
    }

    // The context must name the folder, account set and operator before the data module is
    // created, and rights loaded before the screens are registered.
    AppContext& app = appContext();
    app.programDir = programDir;
    app.accountSetName = QStringLiteral("演示账套");
    app.op = {QStringLiteral("admin"), QStringLiteral("admin"), QString()};
    Tdm dm;
    dm.DataModuleCreate();
    dm.loadRights();
    app.company.name = DemoShop::companyName();
    registerAllScreens(dm);

    // Counts saved pictures; main returns 1 when none was written.
    int written = 0;
    {
        TfrmMain window(dm, app);
        window.resize(1280, 800);
        window.show();
        settle(800);
        const int tabs = window.homePage()->pages()->count();
        for (int i = 0; i < tabs; ++i) {
            window.homePage()->pages()->setCurrentIndex(i);
            settle(300);
            // Grabs the screen region at the window's position with the frame's size, so the
            // picture includes the window frame.
            const QPixmap shot = window.screen()->grabWindow(0, window.x(), window.y(), window.frameGeometry().width(),
                                                             window.frameGeometry().height());
            const QString file = out + QStringLiteral("/main-window-home-%1.png").arg(i);
            if (shot.save(file))
                ++written;
        }
        // A few screens as tab pages.
        for (const char* item : {"mmSpInfo", "mmCustom", "mmEmp", "mmSXCH", "mmOperMan", "mmSPRK", "mmCKDB", "mmCKPD",
                                 "mmSXSK", "mmYsMoney", "mmYs", "mmBankDetail", "mmViewStock", "mmJXCDetail",
                                 "mmInOutDetailByUnit", "mmJXCSUM", "mmSXCHDetail", "mmCKDBDetail", "mmXSCount", "mmBillLR",
                                 "mmMonthSale"}) {
            // Items that do not run are skipped with no picture.
            if (!window.runMenuItem(QString::fromLatin1(item)))
                continue;
            settle(500);
            const QPixmap shot = window.screen()->grabWindow(0, window.x(), window.y(), window.frameGeometry().width(),
                                                             window.frameGeometry().height());
            if (shot.save(out + QStringLiteral("/screen-%1.png").arg(QString::fromLatin1(item))))
                ++written;
        }
        // The bills, modal screens: drawn, pictured, closed.
        for (const char* kind : {"XS", "XT", "JH", "TH", "RK", "CK", "DB", "PD", "SK", "FK"}) {
            const auto* entry = BillScreens::entry(QString::fromLatin1(kind));
            if (!entry)
                continue;
            // Armed before add, which blocks while the bill runs modally; the timer fires inside
            // that loop, pictures the whole screen and closes the active modal widget so add
            // returns and the loop goes on to the next kind.
            QTimer::singleShot(1200, [&] {
                const QPixmap shot = window.screen()->grabWindow(0);
                if (shot.save(out + QStringLiteral("/screen-bill-%1.png").arg(QString::fromLatin1(kind))))
                    ++written;
                if (QWidget* modal = QApplication::activeModalWidget())
                    modal->close();
            });
            entry->add(dm, &window);
        }
        // The goods import with its own template loaded.
        {
            TfrmExcelToSp2 import(dm, &window);
            import.loadFile(templates + QStringLiteral("../Excel/") + import.kind().templateFile);
            // Same pattern: the shot is taken while runModal is blocking, and closing import ends
            // it.
            QTimer::singleShot(1200, [&] {
                const QPixmap shot = window.screen()->grabWindow(0);
                if (shot.save(out + QStringLiteral("/screen-import-goods.png")))
                    ++written;
                import.close();
            });
            uiHost().runModal(import);
        }
        // The print screen with the starting templates of the sales bill.
        QTimer::singleShot(1200, [&] {
            const QPixmap shot = window.screen()->grabWindow(0);
            if (shot.save(out + QStringLiteral("/screen-print-templates.png")))
                ++written;
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
        });
        // Stays empty when the demo data holds no XS bill.
        QString lastSale;
        {
            fb::Transaction tr(dm.db());
            // FIRST 1 with a descending order takes the highest bill code.
            if (const auto row = fb::queryOne(
                    tr, QStringLiteral("SELECT FIRST 1 BILLCODE FROM BUSBILL WHERE BILLTYPE='XS' ORDER BY BILLCODE DESC")))
                lastSale = (*row)[0].toString();
            tr.commit();
        }
        PrintReports::ShowReport(dm, &window, TBillType::btSXCH, lastSale);
        // Pages are closed and the window hidden before the block ends and destroys it.
        window.closeAllPages();
        settle(200);
        window.hide();
    }
    dm.DataModuleDestroy();
    std::printf("screenshot: %d pictures in %s\n", written, qPrintable(out));
    // Success means at least one picture was saved, not all of them.
    return written > 0 ? 0 : 1;
}
