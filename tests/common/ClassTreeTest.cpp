// The class-tree routines: their refusals, questions and writes.

#include "common/ClassTree.h"
#include "support/ScriptedHost.h"
#include "support/TestDataModule.h"

#include <gtest/gtest.h>

namespace {

// Each test gets a fresh fixture. The helpers below write raw SQL against ZLSPCLASS and read it
// back through LoadClassRows, so the tests can check what the routines stored.
class ClassTree : public ::testing::Test {
protected:
    ScriptedHost ui;
    TestDataModule t;
    const QString table = QStringLiteral("ZlSpClass");

    // The new row's id is read back as the table's largest ID. That holds only while ids grow with
    // each insert and nothing else inserts between the two statements.
    int addRow(int parent, const QString& name)
    {
        t.exec(QStringLiteral("INSERT INTO ZLSPCLASS (PARENTID, CLASSNAME) VALUES (:p, :n)"),
               {{"p", parent}, {"n", name}});
        return static_cast<int>(t.scalar(QStringLiteral("SELECT MAX(ID) FROM ZLSPCLASS")).toInt());
    }
    // A failed load and an empty table both give an empty vector here. Tests that must tell them
    // apart call LoadClassRows directly.
    std::vector<ClassRow> rows()
    {
        auto loaded = LoadClassRows(t.dm, table);
        return loaded ? *loaded : std::vector<ClassRow>{};
    }
    // The selection is rebuilt from the stored row on every call, so its name and parent show what
    // the database holds now. An id with no row gives ClassSelection::none().
    ClassSelection select(int id)
    {
        for (const ClassRow& r : rows())
            if (r.id == id)
                return ClassSelection::of(r);
        return ClassSelection::none();
    }
};

// Drinks goes in as a top-level row with parent 0, and tea goes under it. The ids come from
// addRow, so the order check also relies on ids growing with each insert.
TEST_F(ClassTree, RowsComeInIdOrderWithTheirParents)
{
    const int drinks = addRow(0, QStringLiteral("饮料"));
    const int tea = addRow(drinks, QStringLiteral("茶"));
    const auto loaded = rows();
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded[0].id, drinks);
    EXPECT_EQ(loaded[1].parentId, drinks);
    EXPECT_EQ(loaded[1].id, tea);

    // A table that does not exist makes the load return an empty optional rather than an empty
    // list.
    EXPECT_FALSE(LoadClassRows(t.dm, QStringLiteral("NoSuchClass")).has_value());
    ui.expectErrorStartingWith(QString());
}

TEST_F(ClassTree, RefusalsForMissingOrRootSelections)
{
    struct Case {
        const char* what;
        std::function<bool()> run;
        const char* text;
    };
    const ClassSelection none = ClassSelection::none();
    const ClassSelection root = ClassSelection::root();
    // A Class selection with a real-looking id but an empty name is refused like no selection at
    // all.
    const ClassSelection blank{ClassSelection::Kind::Class, 5, 0, QString()};
    const Case cases[] = {
        {"sibling of nothing", [&] { return AddSiblingClass(t.dm, table, none); }, "请选中一个类别再执行操作。"},
        {"sibling of a blank node", [&] { return AddSiblingClass(t.dm, table, blank); }, "请选中一个类别再执行操作。"},
        {"sibling of the root", [&] { return AddSiblingClass(t.dm, table, root); },
         "当前选中的是根类别。。。请新增该类别的下级分类"},
        {"child of nothing", [&] { return AddChildClass(t.dm, table, none); }, "请选中一个分类再执行操作。"},
        {"rename nothing", [&] { return RenameClass(t.dm, table, none); }, "请选择一个要修改的分类"},
        {"rename the root", [&] { return RenameClass(t.dm, table, root); }, "顶级分类，不能再修改。。。"},
        {"delete nothing", [&] { return DeleteClass(t.dm, table, QStringLiteral("ZlSpInfo"), none); },
         "请选中一个待删除的分类。"},
        {"delete the root", [&] { return DeleteClass(t.dm, table, QStringLiteral("ZlSpInfo"), root); },
         "根类别不能再删除。"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(c.run()) << c.what;
        ui.expectInfo(QString::fromUtf8(c.text));
    }
    // None of the refused calls may have written a row.
    EXPECT_TRUE(rows().empty());
}

TEST_F(ClassTree, AddingPlacesTheClassBesideOrUnderTheSelection)
{
    const int drinks = addRow(0, QStringLiteral("饮料"));
    const int tea = addRow(drinks, QStringLiteral("茶"));

    // The surrounding spaces are trimmed before storing, so this is found below under the bare
    // name with parent 0.
    ui.queueText(QStringLiteral("  食品 "));
    EXPECT_TRUE(AddChildClass(t.dm, table, ClassSelection::root()));
    ui.queueText(QStringLiteral("咖啡"));
    // A sibling takes the selected row's parent: tea's parent is drinks, so coffee lands under
    // drinks.
    EXPECT_TRUE(AddSiblingClass(t.dm, table, select(tea)));
    ui.queueText(QStringLiteral("绿茶"));
    EXPECT_TRUE(AddChildClass(t.dm, table, select(tea)));
    ui.queueText(QStringLiteral("日用品"));
    // Drinks is top-level, so its sibling also gets parent 0.
    EXPECT_TRUE(AddSiblingClass(t.dm, table, select(drinks)));
    // blank answers and cancelled boxes add nothing
    ui.queueText(QStringLiteral("   "));
    EXPECT_FALSE(AddChildClass(t.dm, table, ClassSelection::root()));
    ui.queueCancel();
    EXPECT_FALSE(AddChildClass(t.dm, table, ClassSelection::root()));
    ui.expectNothingMore();
    // The root-child add was the first call, so its prompt is the first request recorded.
    EXPECT_EQ(ui.requests().front(), QStringLiteral("askText:增加分类|请输入该分类下的不同名称分类："));

    std::map<QString, int> parentOf;
    std::map<int, QString> nameOf;
    for (const ClassRow& r : rows())
        nameOf[r.id] = r.name;
    for (const ClassRow& r : rows())
        parentOf[r.name] = r.parentId;
    // Six names means the two seeded rows plus the four successful adds; the blank and cancelled
    // attempts added none. Names are unique here, so keying by name loses nothing.
    EXPECT_EQ(parentOf.size(), 6u);
    EXPECT_EQ(parentOf[QStringLiteral("食品")], 0);
    EXPECT_EQ(parentOf[QStringLiteral("咖啡")], drinks);
    EXPECT_EQ(parentOf[QStringLiteral("绿茶")], tea);
    EXPECT_EQ(parentOf[QStringLiteral("日用品")], 0);
}

TEST_F(ClassTree, RenamingChangesOnlyARealNewName)
{
    const int drinks = addRow(0, QStringLiteral("饮料"));
    // An answer equal to the current name once trimmed is not a change and returns false, as does
    // an empty answer.
    ui.queueText(QStringLiteral(" 饮料 "));
    EXPECT_FALSE(RenameClass(t.dm, table, select(drinks)));
    ui.queueText(QString());
    EXPECT_FALSE(RenameClass(t.dm, table, select(drinks)));
    ui.expectNothingMore();

    ui.queueText(QStringLiteral("酒水饮料"));
    EXPECT_TRUE(RenameClass(t.dm, table, select(drinks)));
    ui.expectInfo(QStringLiteral("修改成功"));
    // select reloads the row, so this checks the stored name, not the selection passed in.
    EXPECT_EQ(select(drinks).name, QStringLiteral("酒水饮料"));
    EXPECT_EQ(ui.requests().back(), QStringLiteral("askText:分类修改|请输入新的分类名称："));
}

TEST_F(ClassTree, DeletingRefusesClassesInUse)
{
    struct Pair {
        const char* classTable;
        const char* dataTable;
        const char* insertData;
    };
    const Pair pairs[] = {
        {"ZlSpClass", "ZlSpInfo", "INSERT INTO ZLSPINFO (SPCODE, CLASSID) VALUES ('S1', :id)"},
        {"ZlCustomClass", "ZlCustom", "INSERT INTO ZLCUSTOM (CUSCODE, CLASSID) VALUES ('K1', :id)"},
        {"ZlEmployeeClass", "ZlEmployee", "INSERT INTO ZLEMPLOYEE (EMPCODE, CLASSID) VALUES ('E1', :id)"},
    };
    // select() reads only ZlSpClass. For the other tables the selections are therefore built by
    // hand from the ids just inserted.
    for (const Pair& p : pairs) {
        const QString classTable = QString::fromLatin1(p.classTable);
        t.exec(QStringLiteral("INSERT INTO %1 (PARENTID, CLASSNAME) VALUES (0, '上级')").arg(classTable));
        const int parent = static_cast<int>(t.scalar(QStringLiteral("SELECT MAX(ID) FROM %1").arg(classTable)).toInt());
        t.exec(QStringLiteral("INSERT INTO %1 (PARENTID, CLASSNAME) VALUES (:p, '下级')").arg(classTable),
               {{"p", parent}});
        const int child = static_cast<int>(t.scalar(QStringLiteral("SELECT MAX(ID) FROM %1").arg(classTable)).toInt());
        t.exec(QString::fromLatin1(p.insertData), {{"id", child}});

        const ClassSelection parentSel{ClassSelection::Kind::Class, parent, 0, QStringLiteral("上级")};
        const ClassSelection childSel{ClassSelection::Kind::Class, child, parent, QStringLiteral("下级")};
        // The parent is refused while it has a child row. The child is refused while a data row
        // points at its CLASSID.
        EXPECT_FALSE(DeleteClass(t.dm, classTable, QString::fromLatin1(p.dataTable), parentSel));
        ui.expectInfo(QStringLiteral("删除失败：该分类下已含有子类，请删除该分类下的子类后再删除该类。"));
        EXPECT_FALSE(DeleteClass(t.dm, classTable, QString::fromLatin1(p.dataTable), childSel));
        ui.expectInfo(QStringLiteral("该分类下已有基础资料不能删除。"));

        t.exec(QStringLiteral("DELETE FROM %1").arg(QString::fromLatin1(p.dataTable)));
        // The child must go first; deleting the parent first would hit the child-row refusal
        // again.
        EXPECT_TRUE(DeleteClass(t.dm, classTable, QString::fromLatin1(p.dataTable), childSel));
        EXPECT_TRUE(DeleteClass(t.dm, classTable, QString::fromLatin1(p.dataTable), parentSel));
        ui.expectNothingMore();
        // Both class rows are gone, so the next pair starts from an empty table.
        EXPECT_EQ(t.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(classTable)).toInt(), 0) << p.classTable;
    }
}

} // namespace
