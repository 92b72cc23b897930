#pragma once

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <functional>

class QAction;
class QMenu;
class QTabWidget;
class Tdm;
struct AppContext;

// The main window: the frame every screen opens in as a tab page, with the
// home page always first, the main menu of every function and the status
// bar. Closing it goes through the exit dialog.
class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    TfrmMain(Tdm& dm, AppContext& app, QWidget* parent = nullptr);
    ~TfrmMain() override;

    QTabWidget* tabs() const { return tabs_; }
    // The data module the screens opened from here work with.
    Tdm& dm() const { return dm_; }
    // The main window's title for the current company.
    static QString titleFor(const AppContext& app);
    // Puts the running company name into the title of the open main window.
    static void refreshTitle();

    // The second-level menu items (the module names of the rights), and the
    // item of a name.
    QList<QAction*> secondLevelItems() const;
    QAction* menuItem(const QString& name) const;

    // Opens the screen of a menu item as a tab page, or brings its open
    // instance to the front.
    void ShowMPIForm(const QString& kind);
    QWidget* openScreen(const QString& kind) const;
    // Removes a tab; the one before it comes to the front.
    void CloseMPISheet(int index);
    // "关闭所有页面": asks every screen to close, last tab first.
    void closeAllPages();
    // Runs a menu item as the menu does; false when it is disabled.
    bool runMenuItem(const QString& name);
    // Whether an item has something to run (a screen, command or built-in
    // function), whatever the rights say.
    bool isAvailable(const QString& name) const;
    class TfrmUI* homePage() const { return home_; }

    // "操作说明": the manual shipped in the program folder, in the browser.
    static QString manualFile(const QString& programDir);
    static void openManual(const QString& programDir);
    // Opens a local file with the desktop's handler (tests replace it).
    static std::function<void(const QString&)> openUrl;
    // The stock warning list "库存警报簿", shown modally at start when goods
    // are outside their stock limits; set by the stock reports.
    static std::function<void(Tdm&, QWidget*)> stockWarningWindow;

    // What the first paint of the window does once: the stock warning and
    // the start tip, each when its setting asks for it.
    void firstShown();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenu();
    void buildStatusBar();
    void applyTabRowRule();
    void runItem(const QString& name);

    Tdm& dm_;
    AppContext& app_;
    QTabWidget* tabs_ = nullptr;
    class TfrmUI* home_ = nullptr;
    QHash<QString, QAction*> items_;
    QHash<QString, QPointer<QWidget>> open_;
    bool shown_ = false;
};
