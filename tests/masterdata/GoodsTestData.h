/*
 * Inline helpers that fill a TestDataModule with categories, goods and partners through
 * parameterised inserts, and that read results back as counts or column lists. Goods and partners
 * go into category 1 and are enabled unless the caller says otherwise.
 */
#pragma once

// Small account-set contents shared by the goods and partner tests.

#include "data/DataSet.h"
#include "support/TestDataModule.h"

#include <QStringList>

namespace GoodsTestData {

// Categories of `table`: 1 饮料 { 2 碳酸 { 4 可乐 }, 5 果汁 }, 3 食品.
inline void addClasses(TestDataModule& t, const QString& table)
{
    // Pairs of ID and parent ID, in the same order as the names; parent 0 marks a top-level
    // category.
    const std::pair<int, int> rows[] = {{1, 0}, {2, 1}, {3, 0}, {4, 2}, {5, 1}};
    const QStringList names = {"饮料", "碳酸", "食品", "可乐", "果汁"};
    for (int i = 0; i < 5; ++i)
        t.exec(QStringLiteral("INSERT INTO %1 (ID, PARENTID, CLASSNAME) VALUES (:id, :p, :n)").arg(table),
               {{"id", rows[i].first}, {"p", rows[i].second}, {"n", names[i]}});
    // Restarting the ID sequence keeps later inserts without an ID from colliding with the
    // explicit IDs 1 to 5; in the list tests the next category comes out as 6.
    t.exec(QStringLiteral("ALTER TABLE %1 ALTER COLUMN ID RESTART WITH 5").arg(table));
}

inline void addGoods(TestDataModule& t, const QString& code, const QString& name, int classId = 1, bool inUse = true,
                     const QString& kg = QString())
{
    // Limits start at 0 and IMCODE starts empty, so tests can count changed rows with SPHI<>0 or
    // IMCODE<>''.
    t.exec("INSERT INTO ZLSPINFO (SPCODE, SPNAME, SPKG, CLASSID, SPSTATE, SPHI, SPLOW, IMCODE) "
           "VALUES (:c, :n, :k, :cl, :s, 0, 0, '')",
           {{"c", code}, {"n", name}, {"k", kg}, {"cl", classId}, {"s", inUse}});
}

inline void addPartner(TestDataModule& t, const QString& code, const QString& name, int classId = 1, bool inUse = true)
{
    t.exec("INSERT INTO ZLCUSTOM (CUSCODE, CUSNAME, CLASSID, CUSSTATE, YSMONEY, YFMONEY, INPUTDATE) "
           "VALUES (:c, :n, :cl, :s, 0, 0, '2024-01-02 08:00:00')",
           {{"c", code}, {"n", name}, {"cl", classId}, {"s", inUse}});
}

inline int count(TestDataModule& t, const QString& sql, const fb::Params& params = {})
{
    // Narrows the scalar's integer to int, which is enough for the row counts these tests take.
    return static_cast<int>(t.scalar(sql, params).toInt());
}

// One column of every loaded row.
inline QStringList column(const DataSet& data, QStringView field)
{
    QStringList out;
    // Rows come in the data set's order, which the list tests compare directly.
    for (const auto& r : data.rows())
        out << r[field].toString();
    return out;
}

inline QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

} // namespace GoodsTestData
