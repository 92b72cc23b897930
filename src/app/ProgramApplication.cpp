#include "app/ProgramApplication.h"

#include "common/ErrorText.h"
#include "common/UiHost.h"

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
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        report(errorText(e));
    } catch (...) {
        report(QStringLiteral("未知错误。"));
    }
    return false;
}
