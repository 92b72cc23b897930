/*
 * Main window. It builds a menu bar from the module catalogue, a tab widget whose first page is
 * the home page, and a status bar. Every menu action calls runItem. runItem handles the built-in
 * names itself and otherwise runs a registered command or opens a registered screen. Screens open
 * once per kind as tab pages, are tracked in open_, and take their tab away when they are
 * destroyed. Closing goes through the open bills, then the exit dialog, then the pages. The first
 * show raises the stock warning and the start tip once.
 */
#include "app/UnitMain.h"

#include "bills/BillWindows.h"

#include "app/MenuBackup.h"
#include "app/SalesPeriodItems.h"
#include "app/Startup.h"
#include "app/Unit_About.h"
#include "app/Unit_Close.h"
#include "app/Unit_LockSys.h"
#include "app/Unit_ModPWD.h"
#include "app/Unit_ModWenTi.h"
#include "app/Unit_StartTip.h"
#include "app/Unit_UI.h"
#include "bills/BillWindows.h"
#include "common/UiHost.h"
#include "common/Version.h"
#include "data/AppContext.h"
#include "data/ModuleCatalogue.h"
#include "data/UnitDm.h"
#include "framework/DmScreens.h"
#include "framework/FormRoutines.h"
#include "framework/ScreenRegistry.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>

namespace {

// Items the main window runs itself.
const QStringList kBuiltIn = {QStringLiteral("mmClose"), QStringLiteral("N9"),       QStringLiteral("mmLock"),
                              QStringLiteral("mmOut"),   QStringLiteral("mmModPas"), QStringLiteral("mmModWenTi"),
                              QStringLiteral("mmAbout"), QStringLiteral("mmHelp"),   QStringLiteral("mmBackup"),
                              QStringLiteral("mmRest")};

} // namespace

TfrmMain::TfrmMain(Tdm& dm, AppContext& app, QWidget* parent) : QMainWindow(parent), dm_(dm), app_(app)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(titleFor(app_));
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("pgcMain"));
    buildMenu();
    home_ = new TfrmUI(*this, app_.settings.iDefaultUI, tabs_);
    tabs_->addTab(home_, home_->windowTitle());
    setCentralWidget(tabs_);
    // The filter on the tab bar turns a left double-click on a tab into closing that page.
    tabs_->tabBar()->installEventFilter(this);
    tabs_->tabBar()->setSelectionBehaviorOnRemove(QTabBar::SelectLeftTab);
    connect(tabs_, &QTabWidget::currentChanged, this, &TfrmMain::applyTabRowRule);
    buildStatusBar();
    applyTabRowRule();
}

// Static, so openManual works without a main window; it defaults to the desktop's handler.
std::function<void(const QString&)> TfrmMain::openUrl = OpenWithDesktop;

// Without the disconnect, each screen's destroyed handler would run while the QObject base deletes
// the children, reaching tabs_ and open_ after open_ has already been destroyed.
TfrmMain::~TfrmMain()
{
    // Screens still open go with the window; their tabs need no tidying then.
    for (const QPointer<QWidget>& screen : std::as_const(open_))
        if (screen)
            disconnect(screen, nullptr, this, nullptr);
}

// Empty until the stock reports set it; firstShown then skips the warning.
std::function<void(Tdm&, QWidget*)> TfrmMain::stockWarningWindow;

// shown_ makes the first show the only one that schedules firstShown; showing again after a hide
// or minimise does nothing more.
void TfrmMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (shown_)
        return;
    shown_ = true;
    // After the paint, so the dialogs open over a drawn window.
    QTimer::singleShot(0, this, &TfrmMain::firstShown);
}

// Each flag is set to 0 before its dialog, so neither comes back in this run. The warning needs
// three things: the setting at 1, the callback set, and dm_ reporting something to warn about.
void TfrmMain::firstShown()
{
    SysSettings& s = app_.settings;
    if (s.iShowWarning == 1) {
        s.iShowWarning = 0; // once per run
        if (stockWarningWindow && dm_.IfShowStockWarning())
            stockWarningWindow(dm_, this);
    }
    if (s.helpTip == 1) {
        s.helpTip = 0;
        TfrmStartTip tip(app_.programDir, this);
        uiHost().runModal(tip);
    }
}

QString TfrmMain::manualFile(const QString& programDir)
{
    return programDir + QStringLiteral("manual/index.html");
}

void TfrmMain::openManual(const QString& programDir)
{
    openUrl(manualFile(programDir));
}

QString TfrmMain::titleFor(const AppContext& app)
{
    // For version text V and company name N the title reads "禾岚进销存普及版 V - 【N】".
    return QStringLiteral("禾岚进销存普及版 ") + GetMajorMinorVersion() + QStringLiteral(" - 【") + app.company.name
           + QStringLiteral("】");
}

void TfrmMain::refreshTitle()
{
    // Walks every top-level widget, so each main window gets a title from its own AppContext.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* main = qobject_cast<TfrmMain*>(w))
            main->setWindowTitle(titleFor(main->app_));
}

void TfrmMain::buildMenu()
{
    // The catalogue order matters: a group entry opens a new top menu, and the screen entries
    // after it go into that menu. Screen entries met before any group, and entries of other kinds,
    // get no item.
    QMenu* current = nullptr;
    for (const ModuleCatalogue::Module& m : ModuleCatalogue::all()) {
        if (m.ifForm == ModuleCatalogue::kGroup) {
            current = menuBar()->addMenu(m.chName);
            current->setObjectName(m.enName);
            continue;
        }
        // The in/out summary's own module has no menu item.
        if (m.ifForm != ModuleCatalogue::kScreen || !current
            || m.enName == QLatin1String(ModuleCatalogue::InOutSumModule))
            continue;
        QAction* item = nullptr;
        // A sales-period module becomes a submenu with a bill and a goods action. Each of these is
        // enabled only when its own screen is registered. The submenu's action is what gets stored
        // under the module name.
        if (const SalesPeriodItem* sub = salesPeriodItem(m.enName)) {
            QMenu* periods = current->addMenu(m.chName);
            item = periods->menuAction();
            QAction* bill = periods->addAction(QStringLiteral("按整单统计"));
            bill->setObjectName(sub->billItem);
            QAction* goods = periods->addAction(QStringLiteral("按商品统计"));
            goods->setObjectName(sub->goodsItem);
            for (QAction* a : {bill, goods}) {
                const QString name = a->objectName();
                connect(a, &QAction::triggered, this, [this, name] { runItem(name); });
                a->setEnabled(ScreenRegistry::has(name));
            }
        }
        if (!item) {
            item = current->addAction(m.chName);
            const QString name = m.enName;
            connect(item, &QAction::triggered, this, [this, name] { runItem(name); });
        }
        item->setObjectName(m.enName);
        // Keyed by module name; a repeated name replaces the earlier action in items_.
        items_.insert(m.enName, item);
    }
    // The availability pass below runs after MenuPop so that its disabling decides an item's final
    // state.
    MenuPop(dm_, secondLevelItems());
    // Items whose screens are not there yet stay off whatever the rights say.
    for (auto it = items_.cbegin(); it != items_.cend(); ++it)
        if (!isAvailable(it.key()))
            it.value()->setEnabled(false);
}

bool TfrmMain::isAvailable(const QString& name) const
{
    // A period item counts as available when either of its two screens is registered.
    if (const SalesPeriodItem* period = salesPeriodItem(name))
        return ScreenRegistry::has(period->billItem) || ScreenRegistry::has(period->goodsItem);
    return kBuiltIn.contains(name) || ScreenRegistry::has(name);
}

QList<QAction*> TfrmMain::secondLevelItems() const
{
    // QHash order, not menu order.
    return items_.values();
}

QAction* TfrmMain::menuItem(const QString& name) const
{
    return items_.value(name, nullptr);
}

void TfrmMain::buildStatusBar()
{
    // Six panels, left to right; the third and fourth start empty, and the widths are minimums.
    const bool local = app_.dbType == SysSettings::DbLocal;
    const struct {
        QString text;
        int width;
    } panels[] = {
        {QStringLiteral("当前帐套：") + app_.accountSetName, 200},
        {QStringLiteral("操作员：[") + app_.op.code + QStringLiteral("]") + app_.op.name, 220},
        {QString(), 220},
        {QString(), 220},
        {QStringLiteral("程序版本：") + GetFileVersionText(), 230},
        {local ? QStringLiteral("单机版") : QStringLiteral("网络版"), 100},
    };
    for (const auto& p : panels) {
        auto* label = new QLabel(p.text, this);
        label->setMinimumWidth(p.width);
        statusBar()->addWidget(label);
    }
}

bool TfrmMain::runMenuItem(const QString& name)
{
    // Actions not kept in items_, such as the bill and goods actions of a period submenu, are
    // found by object name among all child actions. When several match, the last one found is
    // used.
    QAction* item = items_.value(name, nullptr);
    if (!item) {
        for (QAction* a : findChildren<QAction*>())
            if (a->objectName() == name)
                item = a;
    }
    if (!item || !item->isEnabled())
        return false;
    // trigger() goes the same way as a click: through the connected lambda into runItem.
    item->trigger();
    return true;
}

void TfrmMain::runItem(const QString& name)
{
    if (name == QLatin1String("mmClose")) {
        closeAllPages();
    } else if (name == QLatin1String("mmOut")) {
        close();
    } else if (name == QLatin1String("N9")) {
        // close() returns false when closeEvent ignored the event (a bill stayed open or the user
        // chose "X"). In that case nothing is destroyed and no restart happens.
        if (close()) {
            dm_.DataModuleDestroy(); // the new copy opens the same files
            Startup::restart();
        }
    } else if (name == QLatin1String("mmLock")) {
        // Locked, the window shows nothing of the account set: neither the
        // open screens nor the menu that would name them.
        tabs_->hide();
        menuBar()->hide();
        // Modal: the menu and the tabs come back only when the lock dialog returns.
        TfrmLockSys lock(dm_, this);
        uiHost().runModal(lock);
        menuBar()->show();
        tabs_->show();
    } else if (name == QLatin1String("mmModPas")) {
        TfrmModPWD dialog(dm_, this);
        uiHost().runModal(dialog);
    } else if (name == QLatin1String("mmModWenTi")) {
        TfrmModWenTi dialog(dm_, this);
        uiHost().runModal(dialog);
    } else if (name == QLatin1String("mmAbout")) {
        TfrmAbout about(this);
        uiHost().runModal(about);
    } else if (name == QLatin1String("mmBackup")) {
        MenuBackup::backup(dm_, app_);
    } else if (name == QLatin1String("mmRest")) {
        MenuBackup::restore(dm_, app_);
    } else if (name == QLatin1String("mmHelp")) {
        openManual(app_.programDir);
    } else if (const auto* command = ScreenRegistry::command(name)) {
        (*command)(dm_, this);
    } else if (ScreenRegistry::screen(name)) {
        // Reached only for names that are neither built in nor registered commands, so a name
        // registered both ways runs as a command.
        ShowMPIForm(name);
    }
}

QWidget* TfrmMain::openScreen(const QString& kind) const
{
    // Null for a kind never opened, and also for one whose screen is already deleted, because
    // QPointer clears itself.
    return open_.value(kind).data();
}

// At most one screen per kind: an open one is only brought forward. A missing factory, or a
// factory that returns null, leaves everything unchanged.
void TfrmMain::ShowMPIForm(const QString& kind)
{
    QWidget* screen = open_.value(kind).data();
    if (!screen) {
        const auto* factory = ScreenRegistry::screen(kind);
        if (!factory)
            return;
        screen = (*factory)(dm_, tabs_);
        if (!screen)
            return;
        // Qt::Widget embeds a screen built as a window in its tab page. WA_DeleteOnClose makes
        // closing delete it, which fires the destroyed handler below.
        screen->setWindowFlags(Qt::Widget);
        screen->setAttribute(Qt::WA_DeleteOnClose);
        open_.insert(kind, screen);
        tabs_->addTab(screen, screen->windowTitle().trimmed());
        // A screen that closes takes its tab with it.
        connect(screen, &QObject::destroyed, this, [this, kind] {
            open_.remove(kind);
            // Scans from the last tab down to index 1 and removes tabs whose widget is gone; the
            // home page at index 0 is never looked at.
            for (int i = tabs_->count() - 1; i > 0; --i)
                if (!tabs_->widget(i))
                    CloseMPISheet(i);
            applyTabRowRule();
        });
    }
    tabs_->setCurrentWidget(screen);
    screen->raise();
    applyTabRowRule();
}

// Index 0 and indexes out of range are ignored, so the home page cannot be removed. For example,
// removing tab 3 brings tab 2 forward.
void TfrmMain::CloseMPISheet(int index)
{
    if (index <= 0 || index >= tabs_->count())
        return;
    tabs_->removeTab(index);
    tabs_->setCurrentIndex(index - 1);
    applyTabRowRule();
}

// close() only asks, so a page may refuse and stay. Walking downward keeps the indexes still to
// visit valid if a tab goes meanwhile.
void TfrmMain::closeAllPages()
{
    for (int i = tabs_->count() - 1; i > 0; --i)
        if (QWidget* page = tabs_->widget(i))
            page->close();
}

// For example, index 0 (home) hides the row and index 2 shows it.
void TfrmMain::applyTabRowRule()
{
    // The tab row shows only while a screen other than the home page is in front.
    tabs_->tabBar()->setVisible(tabs_->currentIndex() > 0);
}

// The double-click is consumed even on the home page, where nothing closes.
bool TfrmMain::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == tabs_->tabBar() && event->type() == QEvent::MouseButtonDblClick
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (tabs_->currentIndex() > 0)
            if (QWidget* page = tabs_->currentWidget())
                page->close();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// Ignoring the event keeps the window open and makes close() return false, which the restart item
// depends on.
void TfrmMain::closeEvent(QCloseEvent* event)
{
    // Bills first: one that stays open keeps the program running.
    if (!BillWindows::closeAll()) {
        event->ignore();
        return;
    }
    TfrmClose dialog(dm_, app_, this);
    uiHost().runModal(dialog);
    if (!dialog.FisClose) {
        event->ignore();
        return;
    }
    // Pages close only after the user has confirmed leaving.
    closeAllPages();
    event->accept();
}
