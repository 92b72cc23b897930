// "SQL脚本维护工具": queries into the grid, update commands in a transaction of
// their own, script files.

#include "app/SqlTool.h"
#include "app/Unit_SQL.h"
#include "framework/DataGrid.h"
#include "support/ScriptedHost.h"
#include "support/TestDataModule.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Two goods rows are seeded. A1's long name lets a later check see that the grid widens a column
// to fit its contents.
class SqlToolTest : public ::testing::Test {
protected:
    SqlToolTest()
    {
        // The TestDataModule member is built before this constructor body runs, so the rows can be
        // inserted here.
        t.exec(QStringLiteral("INSERT INTO ZLSPINFO (SPCODE, SPNAME) VALUES ('A1', '可口可乐无糖大瓶装饮料')"));
        t.exec(QStringLiteral("INSERT INTO ZLSPINFO (SPCODE, SPNAME) VALUES ('A2', '雪碧')"));
    }
    // Reads the stored name straight from the database rather than from the grid, so the checks
    // see what an update really committed.
    QString name(const char* code)
    {
        return t
            .scalar(QStringLiteral("SELECT SPNAME FROM ZLSPINFO WHERE SPCODE=:c"),
                    {{QStringLiteral("c"), QString::fromLatin1(code)}})
            .toString();
    }
    // Chooses the mode, types the text and presses the Execute button, taking the same path a user
    // takes.
    void run(TfrmSQL& dlg, const QString& text, bool query)
    {
        (query ? dlg.rbQuery() : dlg.rbUpdate())->setChecked(true);
        dlg.memSQL()->setPlainText(text);
        dlg.btnExecute()->click();
    }
    // A warning whose text ends with the engine's own message.
    static void expectWarningStartingWith(ScriptedHost& ui, const QString& prefix)
    {
        // takeMessage removes the next recorded message. An empty result means no message was
        // shown, which the ASSERT catches before the fields are read.
        const auto m = ui.takeMessage();
        ASSERT_TRUE(m.has_value());
        EXPECT_EQ(m->kind, MessageKind::Warning);
        EXPECT_EQ(m->title, kWarningTitle);
        EXPECT_TRUE(m->text.startsWith(prefix)) << m->text.toStdString();
        // Being longer than the prefix proves that some engine text follows it.
        EXPECT_GT(m->text.size(), prefix.size());
    }

    TestDataModule t;
};

TEST_F(SqlToolTest, LooksAndEmptyCommand)
{
    ScriptedHost ui;
    TfrmSQL dlg(t.dm);
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("SQL脚本维护工具"));
    EXPECT_EQ(dlg.rbQuery()->text(), QStringLiteral("查询命令"));
    EXPECT_EQ(dlg.rbUpdate()->text(), QStringLiteral("更新命令"));
    // Update mode is the default, which is why LoadsScriptFiles can run its loaded UPDATE without
    // choosing a mode.
    EXPECT_TRUE(dlg.rbUpdate()->isChecked());
    EXPECT_EQ(dlg.btnExecute()->text(), QStringLiteral("执行"));
    EXPECT_EQ(dlg.btnLoad()->text(), QStringLiteral("载入SQL文件"));
    EXPECT_EQ(dlg.btnClear()->text(), QStringLiteral("清空命令"));
    EXPECT_EQ(dlg.btnExit()->text(), QStringLiteral("退出"));

    // Text made only of spaces, tabs and newlines is refused in both modes. Focus is moved to the
    // Exit button first, so the focus check proves that the refusal moves focus back to the edit
    // box.
    for (bool query : {true, false}) {
        dlg.btnExit()->setFocus();
        run(dlg, QStringLiteral("  \n\t \n"), query);
        ui.expectWarning(QStringLiteral("SQL命令不能为空。"));
        ASSERT_NE(dlg.focusWidget(), nullptr);
        EXPECT_EQ(dlg.focusWidget()->objectName(), QStringLiteral("memSQL"));
    }
    ui.expectNothingMore();

    dlg.memSQL()->setPlainText(QStringLiteral("SELECT 1 FROM RDB$DATABASE"));
    // Clear empties the edit box no matter what text it holds.
    dlg.btnClear()->click();
    EXPECT_TRUE(dlg.memSQL()->toPlainText().isEmpty());
    dlg.btnExit()->click();
    // Exit closes the dialog as rejected.
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_FALSE(dlg.isVisible());
}

TEST_F(SqlToolTest, QueryShowsItsRowsInTheGrid)
{
    ScriptedHost ui;
    TfrmSQL dlg(t.dm);
    // The surrounding spaces are tolerated. ORDER BY makes row 0 the A1 row, whose name is checked
    // in column 1.
    run(dlg, QStringLiteral("  SELECT SPCODE, SPNAME FROM ZLSPINFO ORDER BY SPCODE  "), true);
    ui.expectNothingMore();
    TDataGrid* grid = dlg.grid();
    ASSERT_EQ(grid->rowCount(), 2);
    ASSERT_EQ(grid->columnCount(), 2);
    EXPECT_EQ(grid->columnTitle(0), QStringLiteral("SPCODE"));
    EXPECT_EQ(grid->cellText(0, 1), QStringLiteral("可口可乐无糖大瓶装饮料"));
    // fitted: the long names make their column wider than the codes'
    EXPECT_GT(grid->columnWidth(1), grid->columnWidth(0));

    // a failing query keeps what was shown
    run(dlg, QStringLiteral("SELECT NOSUCHCOLUMN FROM ZLSPINFO"), true);
    expectWarningStartingWith(ui, QStringLiteral("查询失败："));
    ui.expectNothingMore();
    // The failed query leaves the two rows from the earlier query in place.
    EXPECT_EQ(grid->rowCount(), 2);

    // no rows: an empty grid and no message
    run(dlg, QStringLiteral("SELECT SPCODE, SPNAME FROM ZLSPINFO WHERE SPCODE='无'"), true);
    ui.expectNothingMore();
    EXPECT_EQ(grid->rowCount(), 0);
    // A query with no rows still sets up its two columns but leaves the grid empty.
    EXPECT_EQ(grid->columnCount(), 2);
}

TEST_F(SqlToolTest, QueryModeChangesNothing)
{
    ScriptedHost ui;
    TfrmSQL dlg(t.dm);
    // An UPDATE run in query mode is refused as a failed query and changes no data.
    run(dlg, QStringLiteral("UPDATE ZLSPINFO SET SPNAME='改'"), true);
    expectWarningStartingWith(ui, QStringLiteral("查询失败："));
    ui.expectNothingMore();
    EXPECT_EQ(name("A2"), QStringLiteral("雪碧"));
}

TEST_F(SqlToolTest, UpdateRunsTheNonBlankLinesAsOneCommand)
{
    ScriptedHost ui;
    TfrmSQL dlg(t.dm);
    // Lines that are empty or hold only whitespace are dropped, and the remaining lines are joined
    // with newlines. Because of those newlines, the "--" comment ends at its own line and the
    // WHERE still applies, so only A2 is renamed.
    run(dlg, QStringLiteral("\n   \nUPDATE ZLSPINFO\n\n  SET SPNAME='芬达' -- 改名\n\t\nWHERE SPCODE='A2'\n\n"), false);
    ui.expectInfo(QStringLiteral("更新成功。"));
    ui.expectNothingMore();
    EXPECT_EQ(name("A2"), QStringLiteral("芬达"));
    EXPECT_EQ(name("A1"), QStringLiteral("可口可乐无糖大瓶装饮料"));

    // Worked example: the input splits into "", "  a ", "", " b", " " and "". The blank ones are
    // dropped, the inner spaces are kept, CRLF counts as a line break and the result is "  a \n
    // b".
    EXPECT_EQ(SqlTool::updateCommand(QStringLiteral("\r\n  a \r\n\r\n b\n \n")), QStringLiteral("  a \n b"));
}

TEST_F(SqlToolTest, FailedUpdateIsRolledBack)
{
    ScriptedHost ui;
    TfrmSQL dlg(t.dm);
    struct Case {
        const char* name;
        QString sql;
    };
    const Case cases[] = {
        // two statements are one command, which the engine refuses whole
        {"two statements", QStringLiteral("UPDATE ZLSPINFO SET SPNAME='x' WHERE SPCODE='A1';\n"
                                          "UPDATE ZLSPINFO SET SPNAME='y' WHERE SPCODE='A2';")},
        // the first change is undone with the failure after it
        {"block", QStringLiteral("EXECUTE BLOCK AS\nDECLARE n INTEGER;\nBEGIN\n"
                                 "  UPDATE ZLSPINFO SET SPNAME='x';\n  n = 1 / 0;\nEND")},
        {"constraint", QStringLiteral("UPDATE ZLSPINFO SET SPCODE='A1'")},
    };
    // The same dialog runs every case, and after each one both names must still be the seeded
    // ones, which shows that the failed command's changes were not kept.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        run(dlg, c.sql, false);
        expectWarningStartingWith(ui, QStringLiteral("更新失败："));
        ui.expectNothingMore();
        EXPECT_EQ(name("A1"), QStringLiteral("可口可乐无糖大瓶装饮料"));
        EXPECT_EQ(name("A2"), QStringLiteral("雪碧"));
    }
}

TEST_F(SqlToolTest, LoadsScriptFiles)
{
    QTemporaryDir dir;
    // Writes the bytes to a file in the temporary folder and returns its path. EXPECT records a
    // failed open without stopping the test.
    const auto write = [&dir](const char* file, const QByteArray& bytes) {
        const QString path = dir.filePath(QString::fromLatin1(file));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    };
    const QString expected = QStringLiteral("UPDATE ZLSPINFO SET SPNAME='饮料'\nWHERE SPCODE='A1'");
    const QString utf8 = write("utf8.sql", expected.toUtf8());
    const QString bom = write("bom.txt", QByteArray("\xEF\xBB\xBF") + expected.toUtf8());
    // the same text as GB18030 bytes: 饮 = D2FB, 料 = C1CF
    const QString gbk =
        write("gbk.sql", QByteArray("UPDATE ZLSPINFO SET SPNAME='\xD2\xFB\xC1\xCF'\nWHERE SPCODE='A1'"));

    ScriptedHost ui;
    TfrmSQL dlg(t.dm);
    // All three encodings must load as the same text, and each load replaces the old text in the
    // edit box.
    for (const QString& path : {utf8, bom, gbk}) {
        SCOPED_TRACE(path.toStdString());
        dlg.memSQL()->setPlainText(QStringLiteral("旧命令"));
        ui.queueFile(path);
        dlg.btnLoad()->click();
        EXPECT_EQ(dlg.memSQL()->toPlainText(), expected);
    }
    // Only the last request is checked. It records the dialog title followed by the filter entries
    // in the order they are passed.
    EXPECT_EQ(ui.requests().back(), QStringLiteral("askOpenFile:载入SQL文件|*.txt|*.txt|*.sql|*.sql"));

    // cancelled: the text stays
    ui.queueCancel();
    dlg.btnLoad()->click();
    EXPECT_EQ(dlg.memSQL()->toPlainText(), expected);

    // A file that does not exist is reported as an error and leaves the loaded text in place.
    ui.queueFile(dir.filePath(QStringLiteral("missing.sql")));
    dlg.btnLoad()->click();
    ui.expectErrorStartingWith(QStringLiteral("载入SQL文件失败："));
    EXPECT_EQ(dlg.memSQL()->toPlainText(), expected);
    ui.expectNothingMore();

    // and the loaded command runs
    dlg.btnExecute()->click();
    ui.expectInfo(QStringLiteral("更新成功。"));
    EXPECT_EQ(name("A1"), QStringLiteral("饮料"));
}

} // namespace
