// The database layer over TCP against a real Firebird server on loopback.

#include "data/fb/Error.h"
#include "data/fb/NarrowRead.h"
#include "data/fb/Statement.h"
#include "support/ServerSuite.h"

#include <gtest/gtest.h>

namespace {

using FbServer = ServerSuite;

// Three stock rows go in as one batch and a 70000-byte blob as one statement, all committed, then
// a fresh transaction reads them back. Three quantities of -0.0001 must sum to exactly -0.0003,
// and MAX over the identical Chinese names must return them unchanged.
TEST_F(FbServer, AccountSetOnTheServerKeepsTextAmountsAndBlobsExactly)
{
    server->addAccountSet(QStringLiteral("shop"));
    fb::Database db = fb::Database::attach(server->params(QStringLiteral("shop.FDB")));
    // At 70000 bytes the blob is wider than any 16-bit length, so the exact comparison at the end
    // shows nothing was cut off.
    const QByteArray blob(70000, 'x');
    {
        fb::Transaction tr(db);
        fb::Statement insert(
            db, QStringLiteral("INSERT INTO STOCKINFO (CKNAME, SPCODE, SPNAME, SPQTY) VALUES (:ck, :sp, :n, :q)"));
        // Rows differ only in SPCODE, "0" to "2"; STOCKINFO's key is CKNAME plus SPCODE, so equal
        // codes under one warehouse would collide.
        std::vector<fb::Params> rows;
        for (int i = 0; i < 3; ++i)
            rows.push_back({{"ck", QStringLiteral("主仓库")},
                            {"sp", QString::number(i)},
                            {"n", QStringLiteral("螺丝钉")},
                            {"q", Decimal::parse(u"-0.0001")}});
        // The batch returns the rows affected; 3 means none of the three was dropped.
        EXPECT_EQ(insert.executeBatch(tr, rows), 3);
        fb::execute(tr, QStringLiteral("INSERT INTO REPORTS (REPORTNAME, REPORTOBJ) VALUES ('单据', :b)"),
                    {{"b", blob}});
        tr.commit();
    }
    fb::Transaction tr(db);
    const auto row = fb::queryOne(tr, QStringLiteral("SELECT SUM(SPQTY), MAX(SPNAME), MAX(CKNAME) FROM STOCKINFO"));
    EXPECT_EQ((*row)[0].toDecimal(), Decimal::parse(u"-0.0003"));
    EXPECT_EQ((*row)[1].toString(), QStringLiteral("螺丝钉"));
    EXPECT_EQ((*row)[2].toString(), QStringLiteral("主仓库"));
    EXPECT_EQ((*fb::queryOne(tr, QStringLiteral("SELECT REPORTOBJ FROM REPORTS WHERE REPORTNAME='单据'")))[0].toBytes(),
              blob);
}

// The server must report 16384-byte pages for a database created over TCP. The statement who is
// prepared while attached, then detach drops the attachment; a new transaction and a fetch through
// the same statement must still work afterwards.
TEST_F(FbServer, CreatesDatabasesAndReattachesOverTcp)
{
    fb::Database db = fb::Database::create(server->params(QStringLiteral("made.FDB")));
    {
        fb::Transaction tr(db);
        EXPECT_EQ((*fb::queryOne(tr, QStringLiteral("SELECT MON$PAGE_SIZE FROM MON$DATABASE")))[0].toInt(), 16384);
        tr.commit();
    }
    fb::Statement who(db, QStringLiteral("SELECT TRIM(CURRENT_USER) FROM RDB$DATABASE"));
    db.detach();
    fb::Transaction tr(db);
    EXPECT_EQ((*who.fetchOne(tr))[0].toString(), QStringLiteral("SYSDBA"));
}

// The same database is attached twice, first without and then with wireCompression, and each time
// the server reports its own view of the connection through the SYSTEM context; the answer is
// trimmed before comparing.
TEST_F(FbServer, CompressionIsOnWhereAsked)
{
    server->addAccountSet(QStringLiteral("packed"));
    for (const bool packed : {false, true}) {
        fb::ConnectionParams params = server->params(QStringLiteral("packed.FDB"));
        params.wireCompression = packed;
        fb::Database db = fb::Database::attach(params);
        fb::Transaction tr(db);
        const auto row =
            fb::queryOne(tr, QStringLiteral("SELECT RDB$GET_CONTEXT('SYSTEM', 'WIRE_COMPRESSED') FROM RDB$DATABASE"));
        EXPECT_EQ((*row)[0].toString().trimmed(), packed ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
    }
}

// A short name, one exactly kNarrowWidth characters long, and NULL go in; queryNarrow must return
// each whole in SPCODE order with NULL still null and SPQTY exact, and later a name one character
// past the width too.
TEST_F(FbServer, NarrowReadsGiveEveryValueWhole)
{
    server->addAccountSet(QStringLiteral("narrow"));
    fb::Database db = fb::Database::attach(server->params(QStringLiteral("narrow.FDB")));
    const QString at = QString(fb::kNarrowWidth, QChar(u'名'));
    fb::Transaction tr(db);
    const auto put = [&](const QString& code, const fb::Value& name) {
        fb::execute(
            tr, QStringLiteral("INSERT INTO STOCKINFO (CKNAME, SPCODE, SPNAME, SPQTY) VALUES ('主仓库', :c, :n, 1.5)"),
            {{"c", code}, {"n", name}});
    };
    put(QStringLiteral("A"), QStringLiteral("螺丝钉"));
    put(QStringLiteral("B"), at);
    // A default fb::Value binds NULL; names() maps it to <null> so a null read back as empty text
    // would show.
    put(QStringLiteral("C"), fb::Value());
    const fb::NarrowSelect select{{QStringLiteral("SPCODE"), QStringLiteral("SPNAME"), QStringLiteral("SPQTY")},
                                  {QStringLiteral("SPCODE"), QStringLiteral("SPNAME")},
                                  QStringLiteral("FROM STOCKINFO WHERE CKNAME=:w ORDER BY SPCODE WITH LOCK")};
    // names() reruns the whole narrow query on each call, so the second check sees the row added
    // in between.
    const auto names = [&] {
        QStringList seen;
        for (const fb::Row& r : fb::queryNarrow(tr, select, {{"w", QStringLiteral("主仓库")}})) {
            EXPECT_EQ(r[u"SPQTY"].toDecimal(), Decimal::parse(u"1.5"));
            seen << (r[u"SPNAME"].isNull() ? QStringLiteral("<null>") : r[u"SPNAME"].toString());
        }
        return seen;
    };
    EXPECT_EQ(names(), (QStringList{QStringLiteral("螺丝钉"), at, QStringLiteral("<null>")}));
    // one value past the cut: read again uncut
    put(QStringLiteral("D"), at + QStringLiteral("长"));
    EXPECT_EQ(names(),
              (QStringList{QStringLiteral("螺丝钉"), at, QStringLiteral("<null>"), at + QStringLiteral("长")}));
}

// Each refusal of the connection reads first as one Chinese sentence, then
// as the server's own text.
TEST_F(FbServer, RefusalsSayWhatToCheckThenCarryTheServersText)
{
    // Each case pairs a failure kind, which picks the expected first line, with text the server's
    // own message must contain: wrong password, missing file, port 1.
    server->addAccountSet(QStringLiteral("locked"));
    struct Case {
        fb::ConnectionParams params;
        const char* text;
        fb::ConnectionFailure failure;
    };
    fb::ConnectionParams wrongPassword = server->params(QStringLiteral("locked.FDB"));
    wrongPassword.password = QStringLiteral("not-it");
    fb::ConnectionParams noFile = server->params(QStringLiteral("none.FDB"));
    fb::ConnectionParams wrongPort = server->params(QStringLiteral("locked.FDB"));
    wrongPort.port = QStringLiteral("1");
    const Case cases[] = {
        {wrongPassword, "password", fb::ConnectionFailure::Login},
        {noFile, "none.FDB", fb::ConnectionFailure::NotFound},
        {wrongPort, "127.0.0.1", fb::ConnectionFailure::Unreachable},
    };
    for (const Case& c : cases) {
        try {
            fb::Database::attach(c.params);
            ADD_FAILURE() << c.text;
        } catch (const fb::Error& e) {
            // The first line must equal the sentence for the failure kind exactly; the remaining
            // lines joined back must contain the case text, such as none.FDB.
            const QStringList lines = e.message().split(QLatin1Char('\n'));
            EXPECT_EQ(lines.front(), fb::connectionFailureText(c.failure)) << e.message().toStdString();
            EXPECT_TRUE(lines.mid(1).join(QLatin1Char('\n')).contains(QLatin1String(c.text)))
                << e.message().toStdString();
        }
    }
}

// Two attachments act as two workstations: first decrements the row and keeps its transaction
// open, and second's same decrement must fail with a lock conflict rather than overwrite it.
TEST_F(FbServer, TwoWorkstationsNeverBothUpdateOneRow)
{
    server->addAccountSet(QStringLiteral("shared"));
    fb::Database a = fb::Database::attach(server->params(QStringLiteral("shared.FDB")));
    fb::Database b = fb::Database::attach(server->params(QStringLiteral("shared.FDB")));
    {
        fb::Transaction tr(a);
        fb::execute(tr, QStringLiteral("INSERT INTO STOCKINFO (CKNAME, SPCODE, SPQTY) VALUES ('库', 'A', 10)"));
        tr.commit();
    }
    fb::Transaction first(a);
    fb::execute(first, QStringLiteral("UPDATE STOCKINFO SET SPQTY = SPQTY - 1 WHERE SPCODE = 'A'"));
    // NoWait makes the conflict raise at once; waiting would block here, since first never ends
    // before the check.
    fb::Transaction second(b, fb::TransactionOptions().setWait(fb::LockWait::NoWait));
    try {
        fb::execute(second, QStringLiteral("UPDATE STOCKINFO SET SPQTY = SPQTY - 1 WHERE SPCODE = 'A'"));
        FAIL() << "lost update";
    } catch (const fb::Error& e) {
        EXPECT_TRUE(e.isLockConflict()) << e.message().toStdString();
    }
}

} // namespace
