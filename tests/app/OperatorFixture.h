/*
 * Sets up a shared fixture for the operator tests. The constructor adds E1 and E2 through
 * OperatorAdmin::addOperator, inserts employees E3 and E4 straight into ZLEMPLOYEE, and sets the
 * page size to 50. The helpers read stored rows back with SQL: rights by MAINKEY, row counts, and
 * a single ZLUSERINFO column. login places the operator in appContext() before reloading rights,
 * so the reload sees that operator.
 */
#pragma once

// An account set with the template's admin and two operators, 张三 (E1) and
// 李四 (E2), each with the whole catalogue and every right denied, plus the
// employees the operator dialog picks from.

#include "app/OperatorAdmin.h"
#include "data/AppContext.h"
#include "data/ModuleCatalogue.h"
#include "support/ScriptedHost.h"
#include "support/TestDataModule.h"

#include <QMap>
#include <gtest/gtest.h>

namespace admin_test {

// Builds an in-use input whose confirmation repeats the password, with a fixed question and answer
// and an empty note. An omitted password gives an empty QString in both the password and the
// confirmation.
inline OperatorAdmin::OperatorInput operatorInput(const QString& code, const QString& name,
                                                  const QString& password = QString())
{
    return {code,
            name,
            password,
            password,
            OperatorAdmin::kStateInUse,
            QStringLiteral("我的生日是多少"),
            QStringLiteral("0101"),
            QString()};
}

class OperatorTest : public ::testing::Test {
protected:
    OperatorTest()
    {
        OperatorAdmin::addOperator(t.dm,
                                   operatorInput(QStringLiteral("E1"), QStringLiteral("张三"), QStringLiteral("pw1")));
        OperatorAdmin::addOperator(t.dm,
                                   operatorInput(QStringLiteral("E2"), QStringLiteral("李四"), QStringLiteral("pw2")));
        t.exec(QStringLiteral("INSERT INTO ZLEMPLOYEE (EMPCODE, EMPNAME, EMPSTATE) VALUES ('E3', ' 王五 ', TRUE)"));
        t.exec(QStringLiteral("INSERT INTO ZLEMPLOYEE (EMPCODE, EMPNAME, EMPSTATE) VALUES ('E4', '赵六', TRUE)"));
        appContext().settings.iPageSize = 50;
    }

    // Logs `code` in as the current operator.
    void login(const QString& code, const QString& name = QStringLiteral("某人"))
    {
        // The operator is assigned first so that loadRights runs with the new code already in the
        // context.
        appContext().op = {name, code, QString()};
        t.dm.loadRights();
    }

    // CANPOP by MAINKEY of an operator's rights rows.
    QMap<int, int> storedRights(const QString& code)
    {
        QMap<int, int> out;
        fb::Transaction tr(t.db());
        // Collects each rights row into the map with MAINKEY as key, so a duplicate MAINKEY would
        // keep only the last CANPOP read.
        for (const auto& r : fb::query(tr, QStringLiteral("SELECT MAINKEY, CANPOP FROM ZLUSERMODULE WHERE USERCODE=:c"),
                                       {{QStringLiteral("c"), code}}))
            out.insert(static_cast<int>(r[0].toInt()), static_cast<int>(r[1].toInt()));
        tr.commit();
        return out;
    }

    // Binds `code` to :c and reads the single scalar. toInt narrows to int before the value widens
    // to qint64.
    qint64 count(const QString& sql, const QString& code)
    {
        return t.scalar(sql, {{QStringLiteral("c"), code}}).toInt();
    }
    qint64 operatorRows(const QString& code)
    {
        return count(QStringLiteral("SELECT COUNT(*) FROM ZLUSERINFO WHERE USERCODE=:c"), code);
    }
    qint64 rightsRows(const QString& code)
    {
        return count(QStringLiteral("SELECT COUNT(*) FROM ZLUSERMODULE WHERE USERCODE=:c"), code);
    }
    // `column` is spliced into the SQL text by arg, so it must be a bare column name; only the
    // code is bound as a parameter.
    QString storedColumn(const QString& code, const char* column)
    {
        return t
            .scalar(QStringLiteral("SELECT %1 FROM ZLUSERINFO WHERE USERCODE=:c").arg(QLatin1String(column)),
                    {{QStringLiteral("c"), code}})
            .toString();
    }

    ScriptedHost ui;
    TestDataModule t;
};

} // namespace admin_test
