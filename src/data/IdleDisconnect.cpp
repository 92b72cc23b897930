/*
 * Counts seconds without key presses or mouse moves, using a one-second timer and an
 * application-wide event filter that resets the count. Once the count reaches the limit, it
 * detaches the database.
 */
#include "data/IdleDisconnect.h"

#include "data/fb/Error.h"

#include <QCoreApplication>
#include <QEvent>

IdleDisconnect::IdleDisconnect(fb::Database db, int limitSeconds, QObject* parent)
    : QObject(parent), db_(std::move(db)), limit_(limitSeconds)
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
    connect(&timer_, &QTimer::timeout, this, &IdleDisconnect::tick);
    timer_.start(1000);
}

IdleDisconnect::~IdleDisconnect()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

void IdleDisconnect::tick()
{
    // With the default limit of 90, the 90th quiet tick detaches. Later ticks keep retrying while
    // the database is still attached.
    if (++idle_ < limit_ || !db_.isAttached())
        return;
    try {
        db_.detach();
    } catch (const fb::Error&) {
        // A transaction is still open (a long report, say): try next second.
    }
}

bool IdleDisconnect::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::MouseMove)
        idle_ = 0;
    return QObject::eventFilter(watched, event);
}
