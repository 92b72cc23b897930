#pragma once

#include <QApplication>
#include <functional>

// The program's application object. An exception that escapes an event
// handler (a click, a key, a timer) would end the program; here it is shown
// as "错误信息：" + its text, written to the log, and the program goes on.
// Handlers still catch what they expect and say what it means; this is only
// the last resort for what none of them caught.
//
// Every tool-tip stays visible kToolTipMs, whatever its length (Qt keeps a
// long one longer): a widget's own through its tool-tip duration, a grid
// cell's shown here with that time.
class ProgramApplication final : public QApplication {
public:
    static constexpr int kToolTipMs = 10000;

    ProgramApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // Where escaped errors are also written once an account set is open
    // (the operation log); an empty function stops that.
    static void setLog(std::function<void(const QString&)> log);

private:
    static void report(const QString& message);
};
