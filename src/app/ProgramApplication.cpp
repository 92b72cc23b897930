#include "app/ProgramApplication.h"

#include "common/ErrorText.h"
#include "common/UiHost.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QToolTip>
#include <QtGlobal>
#include <exception>

namespace {

std::function<void(const QString&)>& operationLog()
{
    static std::function<void(const QString&)> log;
    return log;
}

// A report that itself throws (a log write on a dead connection) must not
// escape either.
bool reporting = false;

// The tool-tip of a widget, or of the cell under a grid's viewport, for
// kToolTipMs. False leaves the event to Qt (nothing to show, hiding a tip).
bool showToolTip(QObject* receiver, const QHelpEvent& help)
{
    auto* widget = qobject_cast<QWidget*>(receiver);
    if (!widget)
        return false;
    if (widget->toolTipDuration() < 0)
        widget->setToolTipDuration(ProgramApplication::kToolTipMs);
    const auto* view = qobject_cast<const QAbstractItemView*>(widget->parentWidget());
    if (!view || view->viewport() != widget)
        return false;
    const QModelIndex index = view->indexAt(help.pos());
    const QString text = index.isValid() ? index.data(Qt::ToolTipRole).toString() : QString();
    if (text.isEmpty())
        return false;
    QToolTip::showText(help.globalPos(), text, widget, view->visualRect(index), ProgramApplication::kToolTipMs);
    return true;
}

} // namespace

ProgramApplication::ProgramApplication(int& argc, char** argv) : QApplication(argc, argv) {}

void ProgramApplication::setLog(std::function<void(const QString&)> log)
{
    operationLog() = std::move(log);
}

void ProgramApplication::report(const QString& message)
{
    qCritical("%s", qPrintable(QStringLiteral("未处理的错误：") + message));
    if (reporting)
        return;
    reporting = true;
    try {
        if (operationLog())
            operationLog()(QStringLiteral("未处理的错误：") + message);
        ShowError(QStringLiteral("错误信息：") + message);
    } catch (...) {
    }
    reporting = false;
}

bool ProgramApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        if (event->type() == QEvent::ToolTip && showToolTip(receiver, static_cast<const QHelpEvent&>(*event)))
            return true;
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        report(errorText(e));
    } catch (...) {
        report(QStringLiteral("未知错误。"));
    }
    return false;
}
