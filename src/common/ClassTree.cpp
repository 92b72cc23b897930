/*
 * Edits a tree of classes stored as ID, ParentID and CLASSNAME rows, where the children of the
 * root carry ParentID 0. Each action checks the ClassSelection and reports a refusal through
 * ShowInfo. It asks for a name where one is needed, then writes in its own transaction, turning an
 * fb::Error into ShowError and a false result. A true result means the table changed, so the
 * caller can reload it with LoadClassRows.
 */
#include "common/ClassTree.h"

#include "common/UiHost.h"
#include "data/UnitDm.h"
#include "data/fb/Error.h"
#include "data/fb/Statement.h"

// Class and data table names are the program's own constants (the three
// pairs above); every value is bound as a parameter.

namespace {

// A cancelled prompt or a blank answer returns false without touching the database. Otherwise the
// trimmed name is inserted under parentId and committed.
bool insertClass(Tdm& dm, const QString& table, int parentId)
{
    const auto answer = uiHost().askText(QStringLiteral("增加分类"), QStringLiteral("请输入该分类下的不同名称分类："));
    if (!answer || answer->trimmed().isEmpty())
        return false;
    try {
        fb::Transaction tr(dm.db());
        fb::execute(tr, QStringLiteral("INSERT INTO %1 (ParentID, CLASSNAME) VALUES (:parent, :name)").arg(table),
                    {{QStringLiteral("parent"), parentId}, {QStringLiteral("name"), answer->trimmed()}});
        tr.commit();
        return true;
    } catch (const fb::Error& e) {
        ShowError(QStringLiteral("保存失败：") + e.message());
        return false;
    }
}

} // namespace

// On an error the message is shown and nullopt is returned. An empty vector therefore means the
// read succeeded on an empty table.
std::optional<std::vector<ClassRow>> LoadClassRows(Tdm& dm, const QString& table)
{
    try {
        fb::Transaction tr(dm.db(), fb::TransactionOptions().setAccess(fb::Access::ReadOnly));
        std::vector<ClassRow> rows;
        for (const auto& r : fb::query(tr, QStringLiteral("SELECT * FROM %1 ORDER BY ID").arg(table)))
            rows.push_back({static_cast<int>(r[u"ID"].toInt()), static_cast<int>(r[u"PARENTID"].toInt()),
                            r[u"CLASSNAME"].toString()});
        tr.commit();
        return rows;
    } catch (const fb::Error& e) {
        ShowError(e.message());
        return std::nullopt;
    }
}

// A sibling gets the selected class's parentId. The root is refused because it has no parent of
// its own to share.
bool AddSiblingClass(Tdm& dm, const QString& table, const ClassSelection& selected)
{
    if (!selected.isUsable()) {
        ShowInfo(QStringLiteral("请选中一个类别再执行操作。"));
        return false;
    }
    if (selected.kind == ClassSelection::Kind::Root) {
        ShowInfo(QStringLiteral("当前选中的是根类别。。。请新增该类别的下级分类"));
        return false;
    }
    return insertClass(dm, table, selected.parentId);
}

bool AddChildClass(Tdm& dm, const QString& table, const ClassSelection& selected)
{
    if (!selected.isUsable()) {
        ShowInfo(QStringLiteral("请选中一个分类再执行操作。"));
        return false;
    }
    // Under the root, the new class gets ParentID 0. Otherwise the selected class's ID becomes its
    // parent.
    return insertClass(dm, table, selected.kind == ClassSelection::Kind::Root ? 0 : selected.id);
}

bool RenameClass(Tdm& dm, const QString& table, const ClassSelection& selected)
{
    if (!selected.isUsable()) {
        ShowInfo(QStringLiteral("请选择一个要修改的分类"));
        return false;
    }
    if (selected.kind == ClassSelection::Kind::Root) {
        ShowInfo(QStringLiteral("顶级分类，不能再修改。。。"));
        return false;
    }
    const auto answer =
        uiHost().askText(QStringLiteral("分类修改"), QStringLiteral("请输入新的分类名称："), selected.name);
    // An unchanged name, compared trimmed, counts as a cancel: nothing is written and no success
    // message appears.
    if (!answer || answer->trimmed().isEmpty() || answer->trimmed() == selected.name.trimmed())
        return false;
    try {
        fb::Transaction tr(dm.db());
        fb::execute(tr, QStringLiteral("UPDATE %1 SET CLASSNAME=:name WHERE ID=:id").arg(table),
                    {{QStringLiteral("name"), answer->trimmed()}, {QStringLiteral("id"), selected.id}});
        tr.commit();
    } catch (const fb::Error& e) {
        ShowError(QStringLiteral("保存失败：") + e.message());
        return false;
    }
    // This is reached only after the commit succeeded.
    ShowInfo(QStringLiteral("修改成功"));
    return true;
}

bool DeleteClass(Tdm& dm, const QString& classTable, const QString& dataTable, const ClassSelection& selected)
{
    if (!selected.isUsable()) {
        ShowInfo(QStringLiteral("请选中一个待删除的分类。"));
        return false;
    }
    if (selected.kind == ClassSelection::Kind::Root) {
        ShowInfo(QStringLiteral("根类别不能再删除。"));
        return false;
    }
    try {
        // The checks and the delete share one transaction, so a child or a
        // record added meanwhile on another workstation is seen or waited for.
        fb::Transaction tr(dm.db());
        const fb::Params id{{QStringLiteral("id"), selected.id}};
        // FIRST 1 stops at the first match, since only whether such a row exists matters.
        if (fb::queryOne(tr, QStringLiteral("SELECT FIRST 1 ID FROM %1 WHERE ParentID=:id").arg(classTable), id)) {
            ShowInfo(QStringLiteral("删除失败：该分类下已含有子类，请删除该分类下的子类后再删除该类。"));
            // Returning here skips the commit, so nothing is deleted.
            return false;
        }
        // Records in dataTable refer to their class through CLASSID, so one match blocks the
        // delete.
        if (fb::queryOne(tr, QStringLiteral("SELECT FIRST 1 CLASSID FROM %1 WHERE CLASSID=:id").arg(dataTable), id)) {
            ShowInfo(QStringLiteral("该分类下已有基础资料不能删除。"));
            return false;
        }
        fb::execute(tr, QStringLiteral("DELETE FROM %1 WHERE ID=:id").arg(classTable), id);
        tr.commit();
        return true;
    } catch (const fb::Error& e) {
        ShowError(QStringLiteral("删除失败：") + e.message());
        return false;
    }
}
