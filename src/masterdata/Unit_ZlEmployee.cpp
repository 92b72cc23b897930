/*
 * Manages the employees of table ZLEMPLOYEE as a category tree list with class table
 * ZlEmployeeClass. Editing goes through TfrmEditEmployee, while deleting and generating pinyin
 * codes go through EmployeeStore on dm_.db(). Changes end in loadPage() rather than reopen(). Edit
 * and delete check the grid's current row against data_ before touching a record. The static
 * current() tracks the list built last, and importScreen holds the import routine that
 * importFunction() returns.
 */
#include "masterdata/Unit_ZlEmployee.h"

#include "common/Common.h"
#include "common/ErrorText.h"
#include "common/UiHost.h"
#include "data/UnitDm.h"
#include "framework/DataGrid.h"
#include "framework/DataGridModel.h"
#include "masterdata/EmployeeStore.h"
#include "masterdata/Unit_EditEmployee.h"

#include <QAction>

namespace {
const QString kTable = QStringLiteral("ZLEMPLOYEE");
const QString kClassTable = QStringLiteral("ZlEmployeeClass");
const QString kNoRecord = QStringLiteral("当前没有员工记录。");
// kEmployed and kLeft are shared by the grid's EMPSTATE texts and the EmpState search choice, so
// both show the same two words.
const QString kEmployed = QStringLiteral("在职");
const QString kLeft = QStringLiteral("离职");
} // namespace

TfrmClassTreeList::ImportFunction TfrmZlEmployee::importScreen;

// A function-local static QPointer becomes null when the tracked list is deleted, so instance()
// returns null rather than a deleted widget.
QPointer<TfrmZlEmployee>& TfrmZlEmployee::current()
{
    static QPointer<TfrmZlEmployee> open;
    return open;
}

TfrmZlEmployee* TfrmZlEmployee::instance()
{
    return current().data();
}

TfrmZlEmployee::TfrmZlEmployee(Tdm& dm, QWidget* parent)
    : TfrmClassTreeList(dm,
                        {QStringLiteral("frmZlEmployee"), QStringLiteral("员工资料管理"),
                         QStringLiteral("SELECT * FROM ZLEMPLOYEE"), kTable, kClassTable, QStringLiteral("EMPCODE"),
                         QStringLiteral("EMPNAME"), QStringLiteral("EMPSTATE"), QStringLiteral("刷新类别"),
                         QStringLiteral("mmEmp")},
                        parent)
{
    current() = this;
    grid->model()->setBoolTexts(QStringLiteral("EMPSTATE"), kEmployed, kLeft);
    grid->setColumns({{QStringLiteral("EMPCODE"), QStringLiteral("工号")},
                      {QStringLiteral("EMPNAME"), QStringLiteral("姓名")},
                      {QStringLiteral("EMPSEX"), QStringLiteral("性别")},
                      {QStringLiteral("EMPSTATE"), QStringLiteral("在职状态")},
                      {QStringLiteral("EMPINDATE"), QStringLiteral("入职日期")},
                      {QStringLiteral("IMCODE"), QStringLiteral("拼音简码")},
                      {QStringLiteral("EMPPHONE"), QStringLiteral("联系电话")},
                      {QStringLiteral("EMPADDR"), QStringLiteral("联系地址")},
                      {QStringLiteral("EMPNOTE"), QStringLiteral("备注说明")},
                      {QStringLiteral("OPERMAN"), QStringLiteral("操作员")},
                      {QStringLiteral("INPUTDATE"), QStringLiteral("录入时间")},
                      {QStringLiteral("LASTDATE"), QStringLiteral("最后修改时间")}});
    connect(actPinyin, &QAction::triggered, this, &TfrmZlEmployee::makePinyinCodes);
    dropDownFields();
    showList(); // the tree's root lists every employee
}

TfrmZlEmployee::~TfrmZlEmployee() = default;

void TfrmZlEmployee::FillSearchFields(std::vector<TFieldObj>& fields)
{
    fields.push_back(searchField(kTable, QStringLiteral("EmpCode"), QStringLiteral("工号")));
    fields.push_back(searchField(kTable, QStringLiteral("EmpName"), QStringLiteral("姓名")));
    fields.push_back(searchField(kTable, QStringLiteral("EmpSex"), QStringLiteral("性别")));
    fields.push_back(searchField(kTable, QStringLiteral("EmpPhone"), QStringLiteral("电话")));
    fields.push_back(searchField(kTable, QStringLiteral("EmpAddr"), QStringLiteral("地址")));
    // EmpState is built directly with kEmployed and kLeft as its two texts, not through
    // searchField.
    fields.push_back({QStringLiteral("EmpState"), QStringLiteral("职员状态"), kEmployed, kLeft});
    fields.push_back({QStringLiteral("IMCode"), QStringLiteral("拼音简码")});
    fields.push_back(searchField(kTable, QStringLiteral("EmpNote"), QStringLiteral("备注")));
}

void TfrmZlEmployee::RefreshRecord(const QString& AWhere)
{
    // An empty condition becomes " WHERE 1=1". For example, " WHERE EMPSEX='男'" gives
    // SqlBeforeWhere of the current SQL + " WHERE EMPSEX='男' ORDER BY EMPCODE ASC".
    const QString where = AWhere.trimmed().isEmpty() ? QStringLiteral(" WHERE 1=1") : AWhere;
    WaitWindow wait(QStringLiteral("正在载入数据，请稍后......"));
    ResetPage();
    data_.close();
    data_.setSql(SqlBeforeWhere(data_.sql()) + where + QStringLiteral(" ORDER BY EMPCODE ASC"));
    loadPage();
}

void TfrmZlEmployee::AddRecord()
{
    TfrmEditEmployee dialog(dm_, this);
    dialog.AddRecord();
    // The list reloads only when the dialog reports at least one saved record.
    if (dialog.savedCount() > 0)
        loadPage();
}

void TfrmZlEmployee::EditRecord()
{
    const int row = grid->currentRow();
    // currentRow is negative when nothing is selected. It must also fall within the loaded rows
    // before data_.row is read.
    if (!data_.isOpen() || row < 0 || row >= data_.rowCount()) {
        ShowWarning(kNoRecord);
        return;
    }
    try {
        TfrmEditEmployee dialog(dm_, this);
        // The dialog gets the whole loaded row first, then the code of the record to edit.
        dialog.setRecord(data_.row(row));
        dialog.EditRecord(data_.row(row)[u"EMPCODE"].toString());
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("错误信息：") + errorText(e));
        return;
    }
    loadPage();
}

void TfrmZlEmployee::DelRecord()
{
    const int row = grid->currentRow();
    if (!data_.isOpen() || row < 0 || row >= data_.rowCount()) {
        ShowWarning(kNoRecord);
        return;
    }
    // The confirmation comes first; no usage test is made here before EmployeeStore::remove.
    if (!AskYesNo(QStringLiteral("是否真的要删除该员工资料。")))
        return;
    try {
        EmployeeStore::remove(dm_.db(), data_.row(row)[u"EMPCODE"].toString());
    } catch (const std::exception& e) {
        // After a failure the error is shown and execution falls through to the reload.
        ShowError(QStringLiteral("删除失败。错误信息：") + errorText(e));
    }
    loadPage();
}

void TfrmZlEmployee::makePinyinCodes()
{
    if (!data_.isOpen() || data_.isEmpty()) {
        ShowWarning(QStringLiteral("当前没有职员记录。"));
        return;
    }
    std::vector<std::pair<QString, QString>> rows;
    // Code and name pairs come only from the loaded rows, not from the whole table, and nothing is
    // reloaded afterwards.
    for (const fb::Row& r : data_.rows())
        rows.emplace_back(r[u"EMPCODE"].toString(), r[u"EMPNAME"].toString());
    try {
        EmployeeStore::writePinyinCodes(dm_.db(), rows);
    } catch (const std::exception& e) {
        ShowInfo(QStringLiteral("错误:") + errorText(e));
        return;
    }
    ShowInfo(QStringLiteral("生成拼音简码成功。刷新数据后可看到效果"));
}
