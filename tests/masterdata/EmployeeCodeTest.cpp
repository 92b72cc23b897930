// Employee codes stay unique although ZLEMPLOYEE has no key: two
// workstations saving at once never store one code twice, and update and
// delete touch one row even in an account set that already holds a code twice.

#include "data/fb/Statement.h"
#include "masterdata/EmployeeStore.h"
#include "support/TestDataModule.h"

#include <QThread>
#include <gtest/gtest.h>

#include <optional>
#include <thread>

namespace {

// The next automatic code as seen through `db` right now.
QString nextCodeSeenBy(fb::Database& db)
{
    // Counts in its own transaction, so it sees only committed rows. The code is count+1 in four
    // digits: 0 rows gives E0001, 12 gives E0013.
    fb::Transaction tr(db);
    const auto row = fb::queryOne(tr, QStringLiteral("SELECT COUNT(*) FROM ZLEMPLOYEE"));
    const int count = static_cast<int>((*row)[0].toInt());
    tr.commit();
    return QStringLiteral("E%1").arg(count + 1, 4, 10, QLatin1Char('0'));
}

// Fills the fields every insert needs besides the code.
EmployeeRecord named(const QString& name)
{
    EmployeeRecord r;
    r.name = name;
    r.sex = QStringLiteral("男性");
    r.inDate = QDate(2024, 3, 15);
    r.classId = 1;
    return r;
}

TEST(EmployeeCodes, TwoWorkstationsSavingAtOnceGetTwoCodes)
{
    TestDataModule t;
    // A second connection acts as the other workstation.
    fb::Database second = t.folder.openAccountSet();
    std::optional<QString> secondCode;
    std::thread other;
    // The last argument produces the automatic code. The first save's producer starts the second
    // save while it holds its own code.
    const auto firstCode = EmployeeStore::insert(
        t.db(), named(QStringLiteral("甲")), QStringLiteral("admin"), QStringLiteral("2024-03-15 10:00:00"), [&] {
            const QString mine = nextCodeSeenBy(t.db());
            // the other workstation saves while this one has taken its code
            other = std::thread([&] {
                secondCode = EmployeeStore::insert(second, named(QStringLiteral("乙")), QStringLiteral("admin"),
                                                   QStringLiteral("2024-03-15 10:00:00"),
                                                   [&] { return nextCodeSeenBy(second); });
            });
            // Keeps the first save open for half a second so the second insert runs meanwhile.
            QThread::msleep(500);
            return mine;
        });
    // Joined before secondCode, written by the thread, is read.
    other.join();
    ASSERT_TRUE(firstCode.has_value());
    ASSERT_TRUE(secondCode.has_value());
    EXPECT_NE(*firstCode, *secondCode);
    // Distinct codes equal rows, so no code was stored twice.
    EXPECT_EQ(t.scalar(QStringLiteral("SELECT COUNT(DISTINCT EMPCODE) FROM ZLEMPLOYEE")).toInt(),
              t.scalar(QStringLiteral("SELECT COUNT(*) FROM ZLEMPLOYEE")).toInt());
}

TEST(EmployeeCodes, ATypedCodeAlreadyHeldIsNotStored)
{
    TestDataModule t;
    EmployeeRecord r = named(QStringLiteral("甲"));
    r.code = QStringLiteral("E7");
    // A typed code is stored as given. Typing it again returns no code and stores nothing.
    EXPECT_EQ(EmployeeStore::insert(t.db(), r, QStringLiteral("admin"), QStringLiteral("2024-03-15 10:00:00")),
              QStringLiteral("E7"));
    r.name = QStringLiteral("乙");
    EXPECT_EQ(EmployeeStore::insert(t.db(), r, QStringLiteral("admin"), QStringLiteral("2024-03-15 10:00:00")),
              std::nullopt);
    EXPECT_EQ(t.scalar(QStringLiteral("SELECT COUNT(*) FROM ZLEMPLOYEE WHERE EMPCODE='E7'")).toInt(), 1);
}

TEST(EmployeeCodes, UpdateAndDeleteTouchOneRowOfACodeHeldTwice)
{
    TestDataModule t;
    // Two rows share E1, as a table without a key allows.
    for (const char* name : {"甲", "乙"})
        t.exec(QStringLiteral("INSERT INTO ZLEMPLOYEE (EMPCODE, EMPNAME, EMPSTATE) VALUES ('E1', :n, TRUE)"),
               {{QStringLiteral("n"), QString::fromUtf8(name)}});
    EmployeeRecord r = named(QStringLiteral("丙"));
    r.code = QStringLiteral("E3");
    // Updating E1 gives only one of the two rows the code E3, and the other keeps E1.
    EXPECT_TRUE(EmployeeStore::update(t.db(), QStringLiteral("E1"), r, QStringLiteral("admin"),
                                      QStringLiteral("2024-03-15 10:00:00")));
    EXPECT_EQ(t.scalar(QStringLiteral("SELECT COUNT(*) FROM ZLEMPLOYEE WHERE EMPCODE='E1'")).toInt(), 1);
    EXPECT_EQ(t.scalar(QStringLiteral("SELECT COUNT(*) FROM ZLEMPLOYEE WHERE EMPCODE='E3'")).toInt(), 1);
    // A second E1 row again, and remove deletes only one of them.
    t.exec(QStringLiteral("INSERT INTO ZLEMPLOYEE (EMPCODE, EMPNAME, EMPSTATE) VALUES ('E1', '丁', TRUE)"));
    EmployeeStore::remove(t.db(), QStringLiteral("E1"));
    EXPECT_EQ(t.scalar(QStringLiteral("SELECT COUNT(*) FROM ZLEMPLOYEE WHERE EMPCODE='E1'")).toInt(), 1);
}

} // namespace
