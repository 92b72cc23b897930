// The idle rule and reconnection: a released or dropped connection comes back
// by itself at the next database access.

#include "data/IdleDisconnect.h"
#include "data/fb/Statement.h"
#include "support/FirebirdServer.h"
#include "support/TestDataModule.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <gtest/gtest.h>

namespace {

// Opens and commits its own transaction, so one call is a complete database access; the tests use
// it to trigger reattaching.
int adminCount(fb::Database& db)
{
    fb::Transaction tr(db);
    const auto row = fb::queryOne(tr, QStringLiteral("SELECT COUNT(*) FROM ZLUSERINFO WHERE USERCODE='admin'"));
    tr.commit();
    return static_cast<int>((*row)[0].toInt());
}

TEST(IdleRule, ReleasesTheConnectionAfterTheIdleTimeAndTheNextAccessReattaches)
{
    TestDataModule t;
    DataSet list(QStringLiteral("SELECT USERCODE FROM ZLUSERINFO"));
    list.open(t.db());
    // Limit of 3: two ticks stay below it, so the connection must still be attached.
    IdleDisconnect idle(t.db(), 3);
    idle.tick();
    idle.tick();
    EXPECT_TRUE(t.db().isAttached());
    // keyboard or mouse activity anywhere starts the count again
    QObject anywhere;
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    QCoreApplication::sendEvent(&anywhere, &key);
    // A key press sent to a bare QObject resets the count, so activity anywhere counts; three
    // further ticks then reach the limit and release the connection.
    EXPECT_EQ(idle.idleSeconds(), 0);
    for (int i = 0; i < 3; ++i)
        idle.tick();
    EXPECT_FALSE(t.db().isAttached());
    EXPECT_EQ(list.rowCount(), 1); // the screen keeps its rows

    EXPECT_EQ(adminCount(t.db()), 1);
    EXPECT_TRUE(t.db().isAttached());
    list.open(t.db());
    EXPECT_EQ(list.rowCount(), 1);
}

TEST(IdleRule, NeverReleasesAConnectionInTheMiddleOfAnAction)
{
    TestDataModule t;
    IdleDisconnect idle(t.db(), 1);
    // An open transaction keeps the connection even past the one-tick limit; once it commits, a
    // single tick releases it.
    fb::Transaction running(t.db());
    idle.tick();
    idle.tick();
    EXPECT_TRUE(t.db().isAttached());
    running.commit();
    idle.tick();
    EXPECT_FALSE(t.db().isAttached());
}

TEST(ServerReconnect, AnOperationAfterAServerRestartReconnectsOnce)
{
    FirebirdServer server;
    server.addAccountSet(QStringLiteral("shop"));
    fb::Database db = fb::Database::attach(server.params(QStringLiteral("shop.FDB")));
    fb::Statement count(db, QStringLiteral("SELECT COUNT(*) FROM ZLUSERINFO"));
    {
        fb::Transaction tr(db);
        EXPECT_EQ((*count.fetchOne(tr))[0].toInt(), 1);
        tr.commit();
    }
    // After the restart the first access reconnects, and the statement prepared before it must
    // still fetch.
    server.restart();
    EXPECT_EQ(adminCount(db), 1);
    fb::Transaction tr(db);
    EXPECT_EQ((*count.fetchOne(tr))[0].toInt(), 1); // prepared before the restart
}

} // namespace
