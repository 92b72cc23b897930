#include "app/Startup.h"

#include "app/BlockedCloseRequest.h"
#include "app/ProgramApplication.h"
#include "app/Screens.h"
#include "app/ShutdownSignals.h"
#include "app/SingleInstance.h"
#include "app/UnitMain.h"
#include "app/Unit_Login.h"
#include "app/Unit_NetConfig.h"
#include "app/Unit_SelectDB.h"
#include "app/Unit_YunConfig.h"
#include "common/UiHost.h"
#include "common/WidgetUiHost.h"
#include "data/AppContext.h"
#include "data/UnitDm.h"
#include "data/fb/Database.h"
#include "data/fb/Error.h"
#include "demo/DemoAccountSet.h"
#include "framework/DmScreens.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QLocale>
#include <QPalette>
#include <QProcess>
#include <QScreen>
#include <QToolTip>
#include <QTranslator>

#include <cstdio>
#include <cstdlib>

namespace Startup {

namespace {

SingleInstance& instance()
{
    static SingleInstance lock;
    return lock;
}

void fixFormats(QApplication& application)
{
    QApplication::setApplicationName(QStringLiteral("禾岚进销存普及版"));
    // No display name: Qt would append it to every window title, and the
    // main window's title already begins with the program's name.
    // Dates, times and numbers are written by the program's own fixed
    // formats ("yyyy-MM-dd", "hh:mm:ss", Decimal); the C locale keeps
    // anything Qt formats by itself equally independent of the user's region.
    QLocale::setDefault(QLocale::c());
    QPalette tips = QToolTip::palette();
    tips.setColor(QPalette::ToolTipText, Qt::red);
    QToolTip::setPalette(tips);
    Q_UNUSED(application);
}

// A stop signal at any screen: whatever is open is rolled back and
// detached, the single-instance lock goes, and the process ends at once —
// unwinding modal screens one by one could ask the user questions.
void endOnSignal(int)
{
    try {
        fb::shutdownAllConnections();
    } catch (const std::exception&) {
        // ending anyway; the engine rolls back what a dead process left
    }
    instance().release();
    std::fflush(nullptr);
    std::_Exit(0);
}

void showServerSettings(const AppContext& app)
{
    if (app.dbType == SysSettings::DbLanServer) {
        TfrmNetConfig dialog(app.programDir);
        uiHost().runModal(dialog);
    } else if (app.dbType == SysSettings::DbCloud) {
        TfrmYunConfig dialog(app.programDir);
        uiHost().runModal(dialog);
    }
}

} // namespace

bool loadQtTranslations()
{
    // Qt's own dialogs (file choosers, input boxes) speak Chinese too.
    static QTranslator qtTexts;
    if (!qtTexts.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    QCoreApplication::installTranslator(&qtTexts);
    return true;
}

int run(QApplication& application)
{
    static WidgetUiHost host;
    installUiHost(&host);
    loadQtTranslations();
    ShutdownSignals::install(endOnSignal);

    if (!instance().acquire()) {
        ShowInfo(QStringLiteral("应用程序已经运行。 "));
        return 0;
    }
    fixFormats(application);

    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QSize size = screen->size();
        if (size.width() < 1024 || size.height() < 768)
            ShowInfo(QStringLiteral("您的显示器分辨率较小,为了软件显示效果更佳，建议使用高于该分辨率的显示器"));
    }

    AppContext& app = appContext();
    app.programDir = QDir(QCoreApplication::applicationDirPath()).absolutePath() + QLatin1Char('/');
    QFile::remove(app.programDir + QStringLiteral("TarnwickAppOld.exe"));
    try {
        app.settings = SysSettings::load(app.programDir);
    } catch (const std::exception& e) {
        ShowError(QString::fromUtf8(e.what()));
        return 1;
    }
    app.dbType = app.settings.dbType;
    // A demo build that was killed leaves its unfinished file behind.
    DemoAccountSet::removeAbandonedBuilds(app.dataDir());

    {
        TfrmSelectDB selectDB(app);
        if (!selectDB.openCatalogue())
            return 1;
        ShutdownSignals::install(); // the engine has set its own handlers by now
        uiHost().runModal(selectDB);
        if (!selectDB.CanLogin())
            return 0;
    }

    Tdm dm;
    try {
        DataModuleWait wait(dm);
        dm.DataModuleCreate();
    } catch (const std::exception& e) {
        const auto* db = dynamic_cast<const fb::Error*>(&e);
        ShowError(db ? db->message() : QString::fromUtf8(e.what()));
        showServerSettings(app);
        return 1;
    }
    ShutdownSignals::install();

    {
        TfrmLogin login(dm);
        uiHost().runModal(login);
        if (!login.CanLogin())
            return 0;
    }
    dm.loadRights(); // once per login: the menu and every screen apply them

    ProgramApplication::setLog([&dm](const QString& text) { dm.WriteLog(text); });
    registerAllScreens(dm);
    TfrmMain mainWindow(dm, app);
    mainWindow.showMaximized();
    BlockedCloseRequest::install(&mainWindow);
    const int code = QApplication::exec();
    BlockedCloseRequest::uninstall();
    ProgramApplication::setLog({});
    dm.DataModuleDestroy();
    instance().release();
    return code;
}

void restart()
{
    instance().release();
    QProcess::startDetached(QCoreApplication::applicationFilePath(), {});
    QCoreApplication::exit(0);
}

} // namespace Startup
