// The state columns of the employee, warehouse and account lists say what
// the state means (在职/离职, 启用/停用), not "是"/"否".

#include "framework/DataGrid.h"
#include "framework/DataGridModel.h"
#include "masterdata/Unit_ZlBank.h"
#include "masterdata/Unit_ZlCkInfo.h"
#include "masterdata/Unit_ZlEmployee.h"
#include "support/ScriptedHost.h"
#include "support/TestDataModule.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The texts of `field` in the grid, by the value of `keyField`.
QStringList shown(TDataGrid& grid, const QString& keyField, const QString& field)
{
    DataGridModel& m = *grid.model();
    QStringList out;
    for (int r = 0; r < m.rowCount(); ++r)
        out << m.index(r, m.columnOf(keyField)).data().toString() + QLatin1Char('=')
                   + m.index(r, m.columnOf(field)).data().toString();
    // Sorting makes the result independent of the order of the grid's rows, so the expected lists
    // can be written in key order, e.g. "E1=在职" before "E2=离职".
    out.sort();
    return out;
}

// The employee list uses 在职/离职, while the warehouse and account lists share the pair 启用/停用, so
// each list is checked against its own pair.
TEST(StateColumns, ShowWhatTheStateMeans)
{
    ScriptedHost ui;
    TestDataModule t;
    // Each table gets one row stored TRUE and one stored FALSE, so each list must show both texts
    // of its state column.
    for (const char* sql : {"INSERT INTO ZLEMPLOYEE (EMPCODE, EMPNAME, EMPSTATE) VALUES ('E1', '甲', TRUE)",
                            "INSERT INTO ZLEMPLOYEE (EMPCODE, EMPNAME, EMPSTATE) VALUES ('E2', '乙', FALSE)",
                            "INSERT INTO ZLCKINFO (CKNAME, CKSTATE) VALUES ('W1', TRUE)",
                            "INSERT INTO ZLCKINFO (CKNAME, CKSTATE) VALUES ('W2', FALSE)",
                            "INSERT INTO ZLBANK (BANKCODE, BANKNAME, BANKSTATE) VALUES ('B1', '现金', TRUE)",
                            "INSERT INTO ZLBANK (BANKCODE, BANKNAME, BANKSTATE) VALUES ('B2', '银行', FALSE)"})
        t.exec(QString::fromUtf8(sql));
    {
        TfrmZlEmployee list(t.dm);
        // Each list is refreshed before its grid is read, so the rows inserted above are the ones
        // shown.
        list.RefreshRecord(QString());
        EXPECT_EQ(shown(*list.grid, QStringLiteral("EMPCODE"), QStringLiteral("EMPSTATE")),
                  (QStringList{QStringLiteral("E1=在职"), QStringLiteral("E2=离职")}));
    }
    {
        TfrmZlCkInfo list(t.dm);
        list.RefreshRecord(QString());
        EXPECT_EQ(shown(*list.grid, QStringLiteral("CKNAME"), QStringLiteral("CKSTATE")),
                  (QStringList{QStringLiteral("W1=启用"), QStringLiteral("W2=停用")}));
    }
    {
        TfrmZlBank list(t.dm);
        list.RefreshRecord(QString());
        EXPECT_EQ(shown(*list.grid, QStringLiteral("BANKCODE"), QStringLiteral("BANKSTATE")),
                  (QStringList{QStringLiteral("B1=启用"), QStringLiteral("B2=停用")}));
    }
}

} // namespace
