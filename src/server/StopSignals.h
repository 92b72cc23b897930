#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM and SIGINT into a Qt signal, delivered in the main thread by
// the event loop (the handler itself only writes one byte to a pipe, the one
// thing that is safe there). One instance per process. The Firebird client
// library's own handling of these signals is declined.
class StopSignals : public QObject {
    Q_OBJECT
public:
    explicit StopSignals(QObject* parent = nullptr);
    ~StopSignals() override;

signals:
    void stopRequested(int signal);

private:
    static void handle(int signal);
    void readSignal();

    QSocketNotifier* notifier_ = nullptr;
};
