// Loaded into the real program through QT_QPA_GENERIC_PLUGINS by
// bench_startup. It waits for the account-set screen, the login dialog and
// the main window to be painted, steps through each as a user would, opens
// the main menu's tab screens and then a sales bill entry over them, and
// writes one line per step to standard output:
//
//   probe <step> <steady clock, ns> <resident memory, kB>
//
// The program sees nothing of it but the clicks; its widgets are reached by
// their object names only, so nothing of the program is linked in here.

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QGenericPlugin>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

// Every menu item that opens a tab page.
const char* const kScreens[] = {"mmSpInfo", "mmCustom", "mmEmp",  "mmCkInfo", "mmZlBank",
                                "mmSXCH",   "mmSXTH",   "mmCKJH", "mmCKTH",   "mmOperMan"};

long long steadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

long long residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine())
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

void report(const char* step)
{
    std::printf("probe %s %lld %lld\n", step, steadyNs(), residentKb());
    std::fflush(stdout);
}

// A run that went off the expected path says why and ends at once; the
// bench shows the reason.
[[noreturn]] void fail(const QString& why)
{
    std::printf("probe-failed %s\n", why.toUtf8().constData());
    std::fflush(stdout);
    std::_Exit(3);
}

template <typename T>
T* need(QWidget* in, const char* name)
{
    T* found = in ? in->findChild<T*>(QLatin1String(name)) : nullptr;
    if (!found)
        fail(QStringLiteral("no %1 in %2").arg(QLatin1String(name), in ? in->objectName() : QStringLiteral("-")));
    return found;
}

class Probe final : public QObject {
public:
    explicit Probe(const QString& accountSet) : accountSet_(accountSet) { qApp->installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        // No message is expected on the way; one would wait for a click.
        if (event->type() == QEvent::Show && widget->objectName() == QLatin1String("frmMsgDialog")) {
            const auto* text = widget->findChild<QLabel*>(QStringLiteral("lblMessage"));
            fail(QStringLiteral("message: ") + (text ? text->text() : QString()));
        }
        if (event->type() != QEvent::Paint)
            return false;
        // The step runs once the paint is through, on the next turn of the loop.
        QWidget* window = widget->window();
        if (page_ && (widget == page_ || page_->isAncestorOf(widget))) {
            page_ = nullptr;
            QTimer::singleShot(0, this, [this] { nextScreen(); });
        } else if (!painted_.contains(window->objectName())) {
            painted_.insert(window->objectName());
            const QPointer<QWidget> w = window;
            QTimer::singleShot(0, this, [this, w] {
                if (w)
                    step(w);
            });
        }
        return false;
    }

private:
    void step(QWidget* window)
    {
        const QString name = window->objectName();
        if (name == QLatin1String("frmSelectDB")) {
            report("account-sets");
            auto* grid = need<QTableWidget>(window, "DBGrid");
            const QList<QTableWidgetItem*> rows = grid->findItems(accountSet_, Qt::MatchExactly);
            if (rows.isEmpty())
                fail(QStringLiteral("account set not listed: ") + accountSet_);
            grid->setCurrentCell(rows.first()->row(), 0);
            need<QPushButton>(window, "btnLogin")->click();
        } else if (name == QLatin1String("frmLogin")) {
            auto* user = need<QComboBox>(window, "cbbUser");
            user->setCurrentIndex(user->findText(QStringLiteral("admin")));
            need<QLineEdit>(window, "edtPassword")->clear();
            report("login");
            need<QPushButton>(window, "btnLogin")->click();
        } else if (name == QLatin1String("frmMain")) {
            report("main");
            main_ = window;
            nextScreen();
        } else if (name == QLatin1String("frmSXCHBill")) {
            report("entry");
            entered_ = true;
            static_cast<QDialog*>(window)->reject();
        }
    }

    // Opens the next tab screen from the menu; its first paint brings the one after.
    void nextScreen()
    {
        if (!main_)
            fail(QStringLiteral("the main window went away"));
        if (opened_ == std::size(kScreens)) {
            report("screens");
            // The sales bill entry opens over the screens, modal; the probe
            // closes it from within and the program ends after.
            QWidget* list = need<QWidget>(main_, "frmSXCH");
            need<QPushButton>(list, "btnAdd")->click();
            if (!entered_)
                fail(QStringLiteral("no sales bill entry from 新建"));
            QCoreApplication::exit(0);
            return;
        }
        const char* item = kScreens[opened_++];
        QAction* action = main_->findChild<QAction*>(QLatin1String(item));
        if (!action || !action->isEnabled())
            fail(QStringLiteral("menu item not available: ") + QLatin1String(item));
        auto* tabs = need<QTabWidget>(main_, "pgcMain");
        const int before = tabs->count();
        action->trigger();
        if (tabs->count() != before + 1)
            fail(QStringLiteral("no tab page from ") + QLatin1String(item));
        page_ = tabs->currentWidget();
    }

    QString accountSet_;
    QSet<QString> painted_;
    QPointer<QWidget> main_;
    QPointer<QWidget> page_;
    std::size_t opened_ = 0;
    bool entered_ = false;
};

} // namespace

class StartupProbePlugin final : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "StartupProbe.json")
public:
    // What follows the plugin name in QT_QPA_GENERIC_PLUGINS ("name:set") is the account set to enter.
    QObject* create(const QString&, const QString& accountSet) override { return new Probe(accountSet); }
};

#include "StartupProbe.moc"
