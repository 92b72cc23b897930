// `holmsale --check-stock`: the consistency check without a window.

#include "StockFixture.h"
#include "app/StockCheckCommand.h"

#include <QProcess>
#include <QTextStream>

namespace {

struct Outcome {
    int code;
    QString out;
    QString err;
};

class StockCheckCommandTest : public StockFixture {
protected:
    // Calls StockCheckCommand::run in-process with both text streams writing into strings, passing
    // the fixture's program folder as the second argument, and returns the exit code with both
    // captured texts.
    Outcome run(const QStringList& arguments)
    {
        QString out, err;
        QTextStream o(&out), e(&err);
        const int code = StockCheckCommand::run(arguments, t.folder.path(), o, e);
        return {code, out, err};
    }
};

TEST_F(StockCheckCommandTest, ExitCodeSaysWhetherStockAndBillsAgree)
{
    // The command checks a set no program has open.
    t.dm.DataModuleDestroy();
    // A bare set name is passed here, while the broken case passes the full file path; the checks
    // expect both forms to reach the same set.
    const Outcome clean = run({QStringLiteral("test")});
    EXPECT_EQ(clean.code, 0) << clean.err.toStdString();
    EXPECT_EQ(clean.out, u"库存与已审核单据相符。\n");

    t.dm.DataModuleCreate();
    // G2 in 主仓库 is set to 50 while its approved bills total 3, so one mismatch line, the count and
    // the recompute hint are expected, with exit code 1.
    t.exec("UPDATE STOCKINFO SET SPQTY=50 WHERE CKNAME='主仓库' AND SPCODE='G2'");
    t.dm.DataModuleDestroy();
    const Outcome broken = run({t.folder.dataDir() + QStringLiteral("test.FDB")});
    EXPECT_EQ(broken.code, 1);
    EXPECT_EQ(broken.out, u"主仓库 G2 G2: 库存 50, 单据合计 3\n共1条库存记录与已审核单据不符。\n"
                          u"可在“库存查看”的“更多”中用“重新计算当前库存数量”更正。\n");

    // No argument, a name with no matching set, and two arguments must each give exit code 2.
    for (const QStringList& wrong : {QStringList{}, QStringList{QStringLiteral("没有这个账套")},
                                     QStringList{QStringLiteral("a"), QStringLiteral("b")}})
        EXPECT_EQ(run(wrong).code, 2) << wrong.join(u' ').toStdString();
}

TEST_F(StockCheckCommandTest, TheProgramRunsItWithoutAWindow)
{
    // With the 分仓 G3 row deleted, its bills total 13 but no stock record exists, so it is reported
    // as stock 0 and marked as having no record.
    t.exec("DELETE FROM STOCKINFO WHERE CKNAME='分仓' AND SPCODE='G3'");
    const QString file = t.folder.dataDir() + QStringLiteral("test.FDB");
    t.dm.DataModuleDestroy(); // the embedded engine of another process needs the file to itself
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Removing DISPLAY and QT_QPA_PLATFORM leaves the child process without a usable display, so
    // the run shows that the binary needs no window for this flag.
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(HOLM_PROGRAM_BINARY), {QStringLiteral("--check-stock"), file});
    // Allows up to 60 seconds before the test fails.
    ASSERT_TRUE(program.waitForFinished(60000));
    EXPECT_EQ(program.exitCode(), 1) << program.readAllStandardError().toStdString();
    EXPECT_TRUE(QString::fromUtf8(program.readAllStandardOutput()).startsWith(QStringLiteral("分仓 G3 G3: 库存 0, 单据合计 13（没有库存记录）")));
}

} // namespace
