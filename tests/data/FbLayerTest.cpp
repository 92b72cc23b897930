// The database layer against real embedded databases copied from the template.

#include "data/fb/Error.h"
#include "data/fb/NamedParams.h"
#include "data/fb/Statement.h"
#include "support/TestProgramFolder.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>
#include <limits>

using fb::Params;
using fb::Value;

namespace {

class FbLayer : public ::testing::Test {
protected:
    TestProgramFolder folder;
    fb::Database db = folder.openAccountSet();

    // The price defaults to a default-constructed Value, which the later round-trip tests read
    // back as NULL, so stock rows inserted without a price have a NULL SPPRICE.
    void insertStock(fb::Transaction& tr, const QString& ck, const QString& sp, const Value& qty,
                     const Value& price = Value())
    {
        fb::execute(tr,
                    QStringLiteral("INSERT INTO STOCKINFO (CKNAME, SPCODE, SPQTY, SPPRICE) VALUES (:ck, :sp, :q, :p)"),
                    {{"ck", ck}, {"sp", sp}, {"q", qty}, {"p", price}});
    }
};

// Named parameters are upper-cased and replaced by '?', one name per occurrence and in order of
// appearance. Colons inside single-quoted literals, double-quoted identifiers, line comments and
// block comments are left as they are.
TEST(NamedParamsParse, RewritesNamesOutsideLiteralsAndComments)
{
    struct Case {
        const char* sql;
        const char* rewritten;
        QStringList names;
    };
    // The second case shows that ':x' and ':X' share the name X yet still count as two
    // placeholders. The fourth case shows that a doubled quote ('') stays inside the literal, so
    // the ':no' after it is not taken as a name.
    const Case cases[] = {
        {"SELECT * FROM T WHERE A=:sCode", "SELECT * FROM T WHERE A=?", {"SCODE"}},
        {"UPDATE T SET A=:x WHERE B=:X OR C=:y", "UPDATE T SET A=? WHERE B=? OR C=?", {"X", "X", "Y"}},
        {"SELECT ':no', \"a:b\" FROM T WHERE A=:p1", "SELECT ':no', \"a:b\" FROM T WHERE A=?", {"P1"}},
        {"SELECT 'it''s :no' FROM T -- :no\nWHERE A=?", "SELECT 'it''s :no' FROM T -- :no\nWHERE A=?", {""}},
        {"SELECT /* :no */ A FROM T WHERE B=:b", "SELECT /* :no */ A FROM T WHERE B=?", {"B"}},
    };
    // Streaming c.sql into each expectation names the failing case in the output, since the loop
    // gives no other label.
    for (const Case& c : cases) {
        const auto parsed = fb::NamedParams::parse(QString::fromUtf8(c.sql));
        EXPECT_EQ(parsed.sql, QString::fromUtf8(c.rewritten)) << c.sql;
        EXPECT_EQ(parsed.names, c.names) << c.sql;
    }
}

// The third name has leading and trailing spaces. The exact comparison shows the layer neither
// trims nor pads text on the way in or out.
TEST_F(FbLayer, ChineseTextRoundTripsExactly)
{
    const QString names[] = {QStringLiteral("主仓库"), QStringLiteral("二号库（南）·备用"),
                             QStringLiteral("  带空格  ")};
    fb::Transaction tr(db);
    for (const QString& name : names)
        fb::execute(tr, QStringLiteral("INSERT INTO ZLCKINFO (CKNAME, CKSTATE) VALUES (:n, TRUE)"), {{"n", name}});
    for (const QString& name : names) {
        // queryOne yields an optional row, so the ASSERT stops the test before an empty result is
        // dereferenced.
        const auto row = fb::queryOne(tr, QStringLiteral("SELECT CKNAME FROM ZLCKINFO WHERE CKNAME=:n"), {{"n", name}});
        ASSERT_TRUE(row.has_value()) << name.toStdString();
        // The column is looked up as 'ckname' although it is selected as CKNAME, so lookup by name
        // ignores case here.
        EXPECT_EQ((*row)[u"ckname"].toString(), name);
    }
    tr.commit();
}

TEST_F(FbLayer, NumericColumnsRoundTripExactly)
{
    // The two extremes are the 64-bit integer limits, 9223372036854775807 and
    // -9223372036854775808, written with four decimal places. The last value is a large whole
    // number with no fraction at all.
    const char* texts[] = {
        "12.3456",        "-0.0001", "0", "0.1", "1234567.89", "922337203685477.5807", "-922337203685477.5808",
        "100000000000000"};
    fb::Transaction tr(db);
    int n = 0;
    // Each row gets SPCODE 1, 2, 3 and so on in the order of the texts. This lets the second loop,
    // which restarts n at 0, find each value again by position.
    for (const char* t : texts)
        insertStock(tr, QStringLiteral("库"), QString::number(++n), Decimal::parse(QString::fromUtf8(t)));
    // One prepared statement is reused for every read; only the :sp parameter changes through
    // set() before each fetchOne.
    fb::Statement read(db, QStringLiteral("SELECT SPQTY FROM STOCKINFO WHERE SPCODE=:sp"));
    n = 0;
    for (const char* t : texts) {
        read.set(u"sp", QString::number(++n));
        const auto row = read.fetchOne(tr);
        ASSERT_TRUE(row);
        const Value& v = (*row)[0];
        // A NUMERIC column has to come back with kind Decimal rather than as a double or a string.
        // Equality with the parsed text is only exact if that holds.
        EXPECT_EQ(v.kind(), Value::Kind::Decimal) << t;
        EXPECT_EQ(v.toDecimal(), Decimal::parse(QString::fromUtf8(t))) << t;
    }
}

TEST_F(FbLayer, ComputedNumericsOfOtherScalesBecomeExactDecimals)
{
    fb::Transaction tr(db);
    // Quantity 3 and price 0.3333 give every computed column below a known exact result.
    insertStock(tr, QStringLiteral("库"), QStringLiteral("A"), Decimal::parse(u"3"), Decimal::parse(u"0.3333"));
    // SPQTY*SPPRICE has scale 8; CAST to (18,2) has scale 2; the integer count scale 0.
    const auto row = fb::queryOne(
        tr, QStringLiteral(
                "SELECT SPQTY*SPPRICE AS M, CAST(SPPRICE AS NUMERIC(18,2)) AS P2, COUNT(*) AS N, "
                "CAST(0.00005 AS NUMERIC(18,5)) AS TIE, SPPRICE/SPQTY AS Q FROM STOCKINFO GROUP BY SPQTY, SPPRICE"));
    ASSERT_TRUE(row);
    // 3 × 0.3333 = 0.9999 at scale 8, which must arrive as exactly 0.9999 with no binary rounding.
    EXPECT_EQ((*row)[u"M"].toDecimal(), Decimal::parse(u"0.9999"));
    EXPECT_EQ((*row)[u"P2"].toDecimal(), Decimal::parse(u"0.33"));
    // COUNT(*) is an integer result, so it comes back with kind Int rather than Decimal.
    EXPECT_EQ((*row)[u"N"].kind(), Value::Kind::Int);
    EXPECT_EQ((*row)[u"N"].toInt(), 1);
    // 0.00005 lies exactly halfway between 0.0000 and 0.0001. Rounding to four places picks the
    // even neighbour, 0.0000.
    EXPECT_EQ((*row)[u"TIE"].toDecimal(), Decimal::parse(u"0.0000")); // half to even
    // 0.3333 / 3 = 0.1111, so the quotient's scale is also brought to four places without loss.
    EXPECT_EQ((*row)[u"Q"].toDecimal(), Decimal::parse(u"0.1111"));
}

TEST_F(FbLayer, NullsBooleansDatesAndTimesRoundTrip)
{
    struct Case {
        QString name;
        Value visible;
        Value date;
    };
    // The cases are TRUE with a leap day, FALSE with an early date, and a row where both values
    // are null, so nulls travel both as a boolean and as a date.
    const Case cases[] = {
        {QStringLiteral("甲"), Value(true), Value(QDate(2024, 2, 29))},
        {QStringLiteral("乙"), Value(false), Value(QDate(1900, 1, 1))},
        {QStringLiteral("丙"), Value(), Value()},
    };
    fb::Transaction tr(db);
    for (const Case& c : cases) {
        fb::execute(tr, QStringLiteral("INSERT INTO REPORTS (REPORTNAME, ISVISIBLE, \"TYPE\") VALUES (:n, :v, 1)"),
                    {{"n", c.name}, {"v", c.visible}});
        fb::execute(tr, QStringLiteral("INSERT INTO ZLEMPLOYEE (EMPCODE, EMPINDATE) VALUES (:n, :d)"),
                    {{"n", c.name}, {"d", c.date}});
    }
    for (const Case& c : cases) {
        const auto r =
            fb::queryOne(tr, QStringLiteral("SELECT ISVISIBLE FROM REPORTS WHERE REPORTNAME=:n"), {{"n", c.name}});
        // Comparing whole Values checks the kind as well as the content. A null read back must
        // therefore equal a default-constructed Value.
        EXPECT_EQ((*r)[0], c.visible);
        const auto e =
            fb::queryOne(tr, QStringLiteral("SELECT EMPINDATE FROM ZLEMPLOYEE WHERE EMPCODE=:n"), {{"n", c.name}});
        EXPECT_EQ((*e)[0], c.date);
    }
    const auto visible =
        fb::query(tr, QStringLiteral("SELECT REPORTNAME FROM REPORTS WHERE ISVISIBLE=TRUE AND \"TYPE\"=1 "
                                     "AND REPORTOBJ IS NULL")); // not the starting templates
    // Of the three inserted reports only 甲 is visible. The IS NULL filter on REPORTOBJ keeps out
    // any rows the template already held.
    ASSERT_EQ(visible.size(), 1u);
    EXPECT_EQ(visible[0][0].toString(), QStringLiteral("甲"));

    // RDB$DATABASE holds exactly one row, so the casts come back as a single row. That row checks
    // how TIMESTAMP and TIME map to QDateTime and QTime.
    const auto stamp = fb::queryOne(
        tr,
        QStringLiteral(
            "SELECT CAST('2024-03-05 13:14:15' AS TIMESTAMP) AS TS, CAST('08:09:10' AS TIME) AS T FROM RDB$DATABASE"));
    EXPECT_EQ((*stamp)[u"TS"].toDateTime(), QDateTime(QDate(2024, 3, 5), QTime(13, 14, 15)));
    EXPECT_EQ((*stamp)[u"T"].toTime(), QTime(8, 9, 10));
}

TEST_F(FbLayer, BlobsStoreBytesOfAnySize)
{
    // 200 KiB of random bytes means the blob content cannot pass through a text conversion
    // unchanged by chance.
    QByteArray big(200 * 1024, Qt::Uninitialized);
    for (auto& b : big)
        b = static_cast<char>(QRandomGenerator::global()->generate());
    // The cases are a large binary blob, a short text-like one and an empty one. The null blob
    // inserted after the loop is checked on its own at the end.
    const QByteArray cases[] = {big, QByteArray("<report/>"), QByteArray()};
    fb::Transaction tr(db);
    int n = 0;
    for (const QByteArray& bytes : cases)
        fb::execute(tr, QStringLiteral("INSERT INTO REPORTS (REPORTNAME, REPORTOBJ) VALUES (:n, :b)"),
                    {{"n", QString::number(++n)}, {"b", bytes}});
    fb::execute(tr, QStringLiteral("INSERT INTO REPORTS (REPORTNAME, REPORTOBJ) VALUES ('null', :b)"),
                {{"b", Value()}});
    // Committing and then reading in a second transaction shows the blobs were really stored, not
    // just held inside the writing transaction.
    tr.commit();

    fb::Transaction rd(db);
    n = 0;
    for (const QByteArray& bytes : cases) {
        const auto row = fb::queryOne(rd, QStringLiteral("SELECT REPORTOBJ FROM REPORTS WHERE REPORTNAME=:n"),
                                      {{"n", QString::number(++n)}});
        EXPECT_EQ((*row)[0].toBytes(), bytes);
    }
    // An explicit null parameter must read back as null, not as an empty byte array.
    EXPECT_TRUE(
        (*fb::queryOne(rd, QStringLiteral("SELECT REPORTOBJ FROM REPORTS WHERE REPORTNAME='null'")))[0].isNull());
}

TEST_F(FbLayer, ParametersByNameArePreparedOnceAndReused)
{
    fb::Transaction tr(db);
    // ':sp' and ':SP' name the same parameter, so one value fills both SPCODE and SPNAME.
    fb::Statement insert(
        db, QStringLiteral("INSERT INTO STOCKINFO (CKNAME, SPCODE, SPNAME, SPQTY) VALUES (:ck, :sp, :SP, :qty)"));
    for (int i = 1; i <= 3; ++i) {
        // set() returns the statement, so calls can be chained. The names 'CK', 'sp' and 'Qty'
        // differ in case from the SQL, which shows that lookup by name ignores case.
        insert.set(u"CK", QStringLiteral("库")).set(u"sp", QStringLiteral("G%1").arg(i)).set(u"Qty", i);
        // execute() returns the number of rows affected, here one per insert.
        EXPECT_EQ(insert.execute(tr), 1);
    }
    // the same name in two places takes one value
    const auto row = fb::queryOne(tr, QStringLiteral("SELECT SPNAME, SPQTY FROM STOCKINFO WHERE SPCODE='G2'"));
    EXPECT_EQ((*row)[u"SpName"].toString(), QStringLiteral("G2"));
    EXPECT_EQ((*row)[u"SPQTY"].toDecimal(), Decimal::fromInt(2));

    // Setting a name the statement does not contain throws at once rather than being ignored.
    EXPECT_THROW(insert.set(u"nope", 1), fb::Error);
    // clearParams() resets every value to unset, so the :qty bound in the loop above does not
    // carry over.
    insert.clearParams();
    insert.set(u"ck", QStringLiteral("库")).set(u"sp", QStringLiteral("G9"));
    try {
        insert.execute(tr);
        FAIL() << "a parameter left unset must not run as NULL";
    } catch (const fb::Error& e) {
        // The error has to name the unset parameter, here QTY in its upper-cased form.
        EXPECT_TRUE(e.message().contains(QStringLiteral("QTY"))) << e.message().toStdString();
    }
}

TEST_F(FbLayer, BatchReturnsTheSummedAffectedRowCount)
{
    fb::Transaction tr(db);
    fb::Statement insert(db, QStringLiteral("INSERT INTO STOCKINFO (CKNAME, SPCODE, SPQTY) VALUES (:ck, :sp, :q)"));
    std::vector<Params> rows;
    for (int i = 0; i < 5; ++i)
        rows.push_back({{"ck", i < 3 ? QStringLiteral("甲库") : QStringLiteral("乙库")},
                        {"sp", QStringLiteral("S%1").arg(i)},
                        {"q", Decimal::parse(u"1.5")}});
    EXPECT_EQ(insert.executeBatch(tr, rows), 5);

    fb::Statement update(db, QStringLiteral("UPDATE STOCKINFO SET SPQTY=SPQTY+:q WHERE CKNAME=:ck"));
    // 3 rows + 2 rows + no row
    const std::vector<Params> updates{{{"q", 1}, {"ck", QStringLiteral("甲库")}},
                                      {{"q", 1}, {"ck", QStringLiteral("乙库")}},
                                      {{"q", 1}, {"ck", QStringLiteral("丙库")}}};
    // The three updates touch 3, 2 and 0 rows. executeBatch adds these up to 5 rather than
    // counting executions.
    EXPECT_EQ(update.executeBatch(tr, updates), 5);
    const auto sum = fb::queryOne(tr, QStringLiteral("SELECT SUM(SPQTY) FROM STOCKINFO"));
    // 5 rows × 1.5 = 7.5, plus 1 added to each of the 5 rows, gives 12.5.
    EXPECT_EQ((*sum)[0].toDecimal(), Decimal::parse(u"12.5"));

    // inserts that store other than one row per execution report what they stored
    struct Case {
        const char* sql;
        qint64 rows;
    };
    // 甲库 holds three rows, so each INSERT ... SELECT stores 3. The expected counts still hold when
    // an apostrophe or the word VALUES sits only inside a comment. An always-false filter stores
    // 0, and a VALUES insert with :ck bound to SPCODE stores 1.
    const Case inserts[] = {
        {"INSERT INTO STOCKINFO (CKNAME, SPCODE) SELECT 'copy', SPCODE FROM STOCKINFO WHERE CKNAME=:ck", 3},
        {"INSERT INTO STOCKINFO (CKNAME, SPCODE) /* it's */ SELECT 'copy2', SPCODE FROM STOCKINFO WHERE CKNAME=:ck", 3},
        {"INSERT INTO STOCKINFO (CKNAME, SPCODE) -- it's VALUES (\n SELECT 'copy3', SPCODE FROM STOCKINFO WHERE "
         "CKNAME=:ck",
         3},
        {"INSERT INTO STOCKINFO (CKNAME, SPCODE) SELECT 'none', SPCODE FROM STOCKINFO WHERE CKNAME=:ck AND 1=0", 0},
        {"INSERT INTO STOCKINFO (CKNAME, SPCODE) VALUES ('one', :ck)", 1},
    };
    for (const Case& c : inserts) {
        fb::Statement st(db, QString::fromUtf8(c.sql));
        // Each statement is run as a batch of a single parameter set, so the count checked is
        // executeBatch's own.
        EXPECT_EQ(st.executeBatch(tr, {{{"ck", QStringLiteral("甲库")}}}), c.rows) << c.sql;
    }
}

// The embedded engine writes batches row by row unless told otherwise; these
// tests run the blocks a server connection uses.
class FbBlocks : public FbLayer {
protected:
    // setBlockWrites is called on the class, so the mode is process-wide. The destructor puts back
    // ServerOnly so that tests after this fixture run in the default mode again.
    FbBlocks() { fb::Statement::setBlockWrites(fb::Statement::BlockWrites::Always); }
    ~FbBlocks() override { fb::Statement::setBlockWrites(fb::Statement::BlockWrites::ServerOnly); }
};

TEST_F(FbBlocks, BatchesOfEverySizeWriteEveryRowExactly)
{
    // Four parameters a row: blocks of 256 inserts and of 128 updates.
    fb::Statement insert(db, QStringLiteral("INSERT INTO STOCKINFO (CKNAME, SPCODE, SPNAME, SPQTY) "
                                            "VALUES (:ck, :sp, :name, :q)"));
    fb::Statement update(db, QStringLiteral("UPDATE STOCKINFO SET SPQTY=SPQTY+:q WHERE CKNAME=:ck AND SPCODE=:sp"));
    // The sizes sit at and around the block sizes of 128 and 256, plus empty, tiny and multi-block
    // batches. Each size uses its own CKNAME, so rows from earlier sizes are never counted.
    for (int rows : {0, 1, 2, 127, 128, 129, 255, 256, 257, 1000}) {
        SCOPED_TRACE(rows);
        fb::Transaction tr(db);
        std::vector<Params> batch;
        for (int i = 0; i < rows; ++i)
            batch.push_back({{"ck", QStringLiteral("库%1").arg(rows)},
                             {"sp", QStringLiteral("S%1").arg(i, 4, 10, QLatin1Char('0'))},
                             {"name", i % 3 == 0 ? Value() : Value(QStringLiteral("商品%1").arg(i))},
                             {"q", Decimal::fromInt(i)}});
        EXPECT_EQ(insert.executeBatch(tr, batch), rows);
        // The update has no :name placeholder. Entry 2 of each parameter list is the name, so it
        // is removed before the same list is reused.
        for (Params& p : batch)
            p.erase(p.begin() + 2); // the name
        // Each update adds q = i to the inserted i, so row i should hold 2i afterwards.
        EXPECT_EQ(update.executeBatch(tr, batch), rows);
        const auto stored = fb::query(tr,
                                      QStringLiteral("SELECT SPCODE, SPNAME, SPQTY FROM STOCKINFO WHERE CKNAME=:ck "
                                                     "ORDER BY SPCODE"),
                                      {{"ck", QStringLiteral("库%1").arg(rows)}});
        // The SPCODEs are zero-padded to four digits, so ORDER BY SPCODE returns row i at index i.
        ASSERT_EQ(static_cast<int>(stored.size()), rows);
        for (int i = 0; i < rows; ++i) {
            EXPECT_EQ(stored[i][0].toString(), QStringLiteral("S%1").arg(i, 4, 10, QLatin1Char('0')));
            EXPECT_EQ(stored[i][1].isNull(), i % 3 == 0);
            EXPECT_EQ(stored[i][2].toDecimal(), Decimal::fromInt(2 * i));
        }
        tr.commit();
    }
}

TEST_F(FbBlocks, BatchesKeepEdgeValuesAndCountWhatTheyChanged)
{
    fb::Transaction tr(db);
    fb::Statement insert(db, QStringLiteral("INSERT INTO STOCKINFO (CKNAME, SPCODE, SPNAME, SPQTY, SPPRICE) "
                                            "VALUES (:ck, :sp, :name, :q, :p)"));
    const QString longest = QString(500, QChar(0x94A2)); // 500 × "钢", the column's length
    // fromRaw takes the stored integer directly, so this is the largest Decimal the 64-bit
    // representation holds.
    const Decimal largest = Decimal::fromRaw(std::numeric_limits<std::int64_t>::max());
    const Decimal smallest = Decimal::fromRaw(std::numeric_limits<std::int64_t>::min() + 1);
    const std::vector<Params> rows{
        {{"ck", QStringLiteral("边")}, {"sp", QStringLiteral("A")}, {"name", longest}, {"q", largest}, {"p", smallest}},
        {{"ck", QStringLiteral("边")},
         {"sp", QStringLiteral("B")},
         {"name", Value()},
         {"q", Value()},
         {"p", Decimal::parse(u"0.0001")}}};
    // Row A carries the longest text and both numeric extremes. Row B carries nulls next to a
    // value of 0.0001, so nulls inside a block must not shift the columns after them.
    ASSERT_EQ(insert.executeBatch(tr, rows), 2);
    const auto a = fb::queryOne(tr, QStringLiteral("SELECT SPNAME, SPQTY, SPPRICE FROM STOCKINFO WHERE SPCODE='A'"));
    EXPECT_EQ((*a)[0].toString(), longest);
    EXPECT_EQ((*a)[1].toDecimal(), largest);
    EXPECT_EQ((*a)[2].toDecimal(), smallest);
    const auto b = fb::queryOne(tr, QStringLiteral("SELECT SPNAME, SPQTY, SPPRICE FROM STOCKINFO WHERE SPCODE='B'"));
    EXPECT_TRUE((*b)[0].isNull());
    EXPECT_TRUE((*b)[1].isNull());
    EXPECT_EQ((*b)[2].toDecimal(), Decimal::parse(u"0.0001"));

    // A text longer than the column fails the whole batch.
    EXPECT_THROW((void)insert.executeBatch(tr, {{{"ck", QStringLiteral("边")},
                                                 {"sp", QStringLiteral("C")},
                                                 {"name", longest + QStringLiteral("钢")},
                                                 {"q", Value()},
                                                 {"p", Value()}},
                                                {{"ck", QStringLiteral("边")},
                                                 {"sp", QStringLiteral("D")},
                                                 {"name", Value()},
                                                 {"q", Value()},
                                                 {"p", Value()}}}),
                 fb::Error);
    EXPECT_EQ(fb::queryOne(tr, QStringLiteral("SELECT COUNT(*) FROM STOCKINFO WHERE CKNAME='边'")).value()[0].toInt(),
              2);
}

// 700 rows are inserted and committed first, each with quantity 1, so the later count and sum show
// what the two failed attempts left behind.
TEST_F(FbBlocks, AMissedRowInAMiddleChunkShowsInTheCountAndAFailedChunkWritesNothing)
{
    {
        fb::Transaction tr(db);
        fb::Statement insert(db, QStringLiteral("INSERT INTO STOCKINFO (CKNAME, SPCODE, SPQTY) VALUES ('库', :sp, 1)"));
        std::vector<Params> rows;
        for (int i = 0; i < 700; ++i)
            rows.push_back({{"sp", QStringLiteral("S%1").arg(i)}});
        ASSERT_EQ(insert.executeBatch(tr, rows), 700);
        tr.commit();
    }
    // Chunks of 128 updates; row 300 names no stock row.
    fb::Transaction tr(db);
    fb::Statement update(db, QStringLiteral("UPDATE STOCKINFO SET SPQTY=SPQTY+1 WHERE CKNAME=:ck AND SPCODE=:sp"));
    std::vector<Params> updates;
    for (int i = 0; i < 700; ++i)
        updates.push_back({{"ck", QStringLiteral("库")}, {"sp", QStringLiteral("S%1").arg(i == 300 ? 9999 : i)}});
    // All other 699 updates hit one row each. The miss shows up only as a lower total, not as an
    // error.
    EXPECT_EQ(update.executeBatch(tr, updates), 699);
    // The caller that expected 700 rolls back: nothing stays.
    tr.rollback();

    fb::Transaction again(db);
    fb::Statement insert(db, QStringLiteral("INSERT INTO STOCKINFO (CKNAME, SPCODE, SPQTY) VALUES ('库', :sp, 1)"));
    std::vector<Params> clash;
    for (int i = 0; i < 600; ++i) // row 400 is already stored: its chunk fails whole
        clash.push_back({{"sp", i == 400 ? QStringLiteral("S5") : QStringLiteral("N%1").arg(i)}});
    EXPECT_THROW((void)insert.executeBatch(again, clash), fb::Error);
    again.rollback();

    // The final check runs read-only, so it can only observe the state and not change it. Count
    // 700 and sum 700 show that neither the updates nor any N rows stayed.
    fb::Transaction check(db, fb::TransactionOptions().setAccess(fb::Access::ReadOnly));
    const auto r = fb::queryOne(check, QStringLiteral("SELECT COUNT(*), SUM(SPQTY) FROM STOCKINFO"));
    EXPECT_EQ((*r)[0].toInt(), 700);
    EXPECT_EQ((*r)[1].toDecimal(), Decimal::fromInt(700));
}

TEST_F(FbLayer, PagesFollowTheStatementsOrder)
{
    fb::Transaction tr(db);
    fb::Statement insert(db, QStringLiteral("INSERT INTO STOCKINFO (CKNAME, SPCODE) VALUES ('库', :sp)"));
    std::vector<Params> rows;
    for (int i = 1; i <= 25; ++i)
        rows.push_back({{"sp", QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0'))}});
    ASSERT_EQ(insert.executeBatch(tr, rows), 25);

    fb::Statement list(db, QStringLiteral("SELECT SPCODE FROM STOCKINFO WHERE CKNAME=:ck ORDER BY SPCODE DESC"));
    list.set(u"ck", QStringLiteral("库"));
    struct Case {
        qint64 skip, count;
        QStringList expected;
    };
    // With 25 rows, skip 23 and count 10 gives only the last 2 rows, and skip 25 gives none. A
    // count of 0 also returns nothing rather than every row.
    const Case cases[] = {
        {0, 3, {"025", "024", "023"}}, {10, 2, {"015", "014"}}, {23, 10, {"002", "001"}}, {25, 10, {}}, {0, 0, {}},
    };
    for (const Case& c : cases) {
        QStringList got;
        for (const auto& r : list.fetchPage(tr, c.skip, c.count))
            got << r[0].toString();
        EXPECT_EQ(got, c.expected) << c.skip << "+" << c.count;
    }
    // After several pages, fetchAll on the same statement still returns all 25 rows. Paging does
    // not leave the statement positioned partway through.
    EXPECT_EQ(list.fetchAll(tr).size(), 25u);
}

TEST_F(FbLayer, EngineErrorsCarryTheEngineText)
{
    fb::Transaction tr(db);
    insertStock(tr, QStringLiteral("库"), QStringLiteral("A"), Decimal::fromInt(1));
    try {
        insertStock(tr, QStringLiteral("库"), QStringLiteral("A"), Decimal::fromInt(1));
        FAIL() << "duplicate key accepted";
    } catch (const fb::Error& e) {
        // The duplicate primary key is flagged as a unique violation, and the message keeps the
        // engine's constraint name.
        EXPECT_TRUE(e.isUniqueViolation());
        EXPECT_TRUE(e.message().contains(QStringLiteral("PK_STOCKINFO"))) << e.message().toStdString();
    }
    struct Case {
        const char* sql;
        const char* engineText;
    };
    // Each case fails in a different way: a syntax error, an unknown table and a failed cast. The
    // message must carry the engine's own wording, and none may count as a unique violation.
    const Case cases[] = {
        {"SELEC 1 FROM RDB$DATABASE", "Token unknown"},
        {"SELECT * FROM NO_SUCH_TABLE", "NO_SUCH_TABLE"},
        {"SELECT CAST('x' AS INTEGER) FROM RDB$DATABASE", "conversion error"},
    };
    for (const Case& c : cases) {
        try {
            // The same transaction keeps serving each query after the caught errors above, so a
            // failed statement does not end it here.
            fb::query(tr, QString::fromUtf8(c.sql));
            ADD_FAILURE() << c.sql;
        } catch (const fb::Error& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.engineText))) << e.message().toStdString();
            EXPECT_FALSE(e.isUniqueViolation());
        }
    }
}

TEST_F(FbLayer, UncommittedWorkRollsBackAndCommittedWorkStays)
{
    {
        fb::Transaction tr(db);
        // The transaction goes out of scope without commit() or rollback(), so its destructor has
        // to undo the insert.
        insertStock(tr, QStringLiteral("库"), QStringLiteral("gone"), Decimal::fromInt(1));
    } // destroyed without commit
    {
        fb::Transaction tr(db);
        insertStock(tr, QStringLiteral("库"), QStringLiteral("gone too"), Decimal::fromInt(1));
        tr.rollback();
        EXPECT_FALSE(tr.isActive());
    }
    {
        fb::Transaction tr(db);
        insertStock(tr, QStringLiteral("库"), QStringLiteral("kept"), Decimal::fromInt(1));
        tr.commit();
        EXPECT_FALSE(tr.isActive());
        // A second commit on a finished transaction throws instead of being silently ignored.
        EXPECT_THROW(tr.commit(), fb::Error);
    }
    fb::Transaction tr(db);
    QStringList codes;
    for (const auto& r : fb::query(tr, QStringLiteral("SELECT SPCODE FROM STOCKINFO")))
        codes << r[0].toString();
    // Only the committed row remains, which shows that both the destructor path and the explicit
    // rollback discarded their work.
    EXPECT_EQ(codes, QStringList{QStringLiteral("kept")});
}

TEST_F(FbLayer, StatementsSurviveDetachAndReattach)
{
    // The statement is prepared once against db and is reused across the detach, the implicit
    // attach and the reattach below. The template holds exactly one 'admin' user.
    fb::Statement count(db, QStringLiteral("SELECT COUNT(*) FROM ZLUSERINFO WHERE USERCODE=:c"));
    count.set(u"c", QStringLiteral("admin"));
    {
        fb::Transaction tr(db);
        EXPECT_EQ((*count.fetchOne(tr))[0].toInt(), 1);
        tr.commit();
    }
    db.detach();
    EXPECT_FALSE(db.isAttached());
    {
        // Opening a transaction on a detached database attaches it again with no explicit call.
        fb::Transaction tr(db); // the next access attaches again
        EXPECT_TRUE(db.isAttached());
        EXPECT_EQ((*count.fetchOne(tr))[0].toInt(), 1);
        tr.commit();
    }
    // generation() rises with each reattach, so callers can tell that the connection underneath
    // has changed.
    const int before = db.generation();
    db.reattach();
    EXPECT_GT(db.generation(), before);
    fb::Transaction tr(db);
    EXPECT_EQ((*count.fetchOne(tr))[0].toInt(), 1);

    // The transaction tr is still open, so detaching is refused with an error.
    EXPECT_THROW(db.detach(), fb::Error); // an open transaction keeps the connection
}

TEST_F(FbLayer, SecondConnectionSeesLockConflicts)
{
    {
        fb::Transaction tr(db);
        insertStock(tr, QStringLiteral("库"), QStringLiteral("A"), Decimal::fromInt(1));
        tr.commit();
    }
    // attach(db.params()) opens a second, separate connection to the same database file, so the
    // two transactions below compete for the row as two clients would.
    fb::Database other = fb::Database::attach(db.params());
    fb::Transaction first(db);
    fb::execute(first, QStringLiteral("UPDATE STOCKINFO SET SPQTY=2 WHERE SPCODE='A'"));
    // NoWait makes the second update fail at once on the row the first transaction holds, rather
    // than waiting for it.
    fb::Transaction second(other, fb::TransactionOptions().setWait(fb::LockWait::NoWait));
    try {
        fb::execute(second, QStringLiteral("UPDATE STOCKINFO SET SPQTY=3 WHERE SPCODE='A'"));
        FAIL() << "both transactions updated the same row";
    } catch (const fb::Error& e) {
        // The failure is reported as a lock conflict, not as a general error.
        EXPECT_TRUE(e.isLockConflict()) << e.message().toStdString();
    }
}

TEST(FbDatabase, CreatesDatabasesWithLargePagesAndTheProgramsCharset)
{
    TestProgramFolder folder;
    const QString file = folder.dataDir() + QStringLiteral("new.fdb");
    fb::Database db = fb::Database::create(fb::ConnectionParams::embedded(file, TestProgramFolder::embeddedUser()));
    fb::Transaction tr(db);
    // MON$DATABASE and RDB$DATABASE each hold one row, so the cross join yields a single row. TRIM
    // removes the padding of the fixed-width character set name.
    const auto row = fb::queryOne(
        tr, QStringLiteral("SELECT MON$PAGE_SIZE, TRIM(RDB$CHARACTER_SET_NAME) FROM MON$DATABASE, RDB$DATABASE"));
    EXPECT_EQ((*row)[0].toInt(), 16384);
    EXPECT_EQ((*row)[1].toString(), QStringLiteral("UNICODE_FSS"));
    tr.commit();
    // dropDatabase deletes the database file itself, which the file check below confirms.
    db.dropDatabase();
    EXPECT_FALSE(QFile::exists(file));
}

TEST(FbDatabase, AttachingAMissingFileFailsWithTheEngineText)
{
    TestProgramFolder folder;
    try {
        fb::Database::attach(fb::ConnectionParams::embedded(folder.dataDir() + QStringLiteral("none.FDB"),
                                                            TestProgramFolder::embeddedUser()));
        FAIL();
    } catch (const fb::Error& e) {
        // The error message keeps the file name exactly as passed, including the upper-case
        // extension.
        EXPECT_TRUE(e.message().contains(QStringLiteral("none.FDB"))) << e.message().toStdString();
    }
}

TEST(FbConnectionParams, BuildsServerAndEmbeddedNames)
{
    // An embedded connection uses the file path unchanged as its connection string.
    EXPECT_EQ(fb::ConnectionParams::embedded(QStringLiteral("/d/a.FDB"), QStringLiteral("U")).connectionString(),
              QStringLiteral("/d/a.FDB"));
    // For a server, the spaces around host and port are trimmed and the parts are joined as
    // host/port:path.
    EXPECT_EQ(fb::ConnectionParams::server(QStringLiteral(" 10.0.0.5 "), QStringLiteral("9291 "),
                                           QStringLiteral("/srv/data/a.FDB"), QStringLiteral("U"), QStringLiteral("p"))
                  .connectionString(),
              QStringLiteral("10.0.0.5/9291:/srv/data/a.FDB"));
}

} // namespace

// Which engine errors are connection failures, by their codes.
TEST(ConnectionFailures, AreToldApartByTheEngineCodes)
{
    using F = fb::ConnectionFailure;
    // Each case pairs a list of engine status codes and the engine's message with the failure kind
    // expected from them.
    struct Case {
        std::vector<long> codes;
        const char* text;
        F failure;
    };
    const Case cases[] = {
        {{335544721, 335544734}, "Unable to complete network request to host \"10.0.0.9\".", F::Unreachable},
        {{335544375}, "unavailable database", F::Unreachable},
        {{335544472}, "Your user name and password are not defined.", F::Login},
        {{335545036}, "connection lost to database", F::Lost},
        {{335544726}, "Error reading data from the connection.", F::Lost},
        {{335544727}, "Error writing data to the connection.", F::Lost},
        {{335544856}, "connection shutdown", F::Lost},
        {{335544528}, "database shutdown", F::Lost},
        {{335544344}, "I/O error during \"open\" operation for file \"/srv/x.FDB\"", F::NotFound},
        // a failed write is a disk's trouble, not a missing database
        {{335544344}, "I/O error during \"write\" operation for file \"/srv/x.FDB\"", F::None},
        {{335544665}, "violation of PRIMARY or UNIQUE KEY constraint", F::None},
        {{}, "", F::None},
    };
    // For each case, userMessage either returns the engine text unchanged (kind None) or puts the
    // kind's own text and a newline before it.
    for (const Case& c : cases) {
        const QString text = QString::fromLatin1(c.text);
        EXPECT_EQ(fb::connectionFailureOf(c.codes, text), c.failure) << c.text;
        const QString shown = fb::userMessage(c.codes, text);
        if (c.failure == F::None)
            EXPECT_EQ(shown, text);
        else
            EXPECT_EQ(shown, fb::connectionFailureText(c.failure) + QLatin1Char('\n') + text);
    }
    // Kind None has no text of its own, which is why its messages pass through with nothing added.
    EXPECT_TRUE(fb::connectionFailureText(F::None).isEmpty());
}
