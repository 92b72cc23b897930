#pragma once

#include "data/fb/Database.h"

#include <QObject>
#include <QTimer>

// Releases the database connection after a time without keyboard or mouse
// activity, so a workstation left open does not hold a server connection
// for hours. The loaded rows of every screen stay; the next database access
// attaches again by itself.
class IdleDisconnect : public QObject {
    Q_OBJECT
public:
    // Watches the whole application (installs itself as its event filter).
    explicit IdleDisconnect(fb::Database db, int limitSeconds = 90, QObject* parent = nullptr);
    ~IdleDisconnect() override;

    int idleSeconds() const { return idle_; }
    // One second passed (called by the timer; tests call it directly).
    void tick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    fb::Database db_;
    int limit_;
    int idle_ = 0;
    QTimer timer_;
};
