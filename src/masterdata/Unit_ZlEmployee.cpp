#include "masterdata/Unit_ZlEmployee.h"

#include "common/Common.h"
#include "common/ErrorText.h"
#include "common/UiHost.h"
#include "data/UnitDm.h"
#include "framework/ClassTreeWidget.h"
#include "framework/DataGrid.h"
#include "framework/Unit_ClassSelect.h"
#include "masterdata/EmployeeStore.h"
#include "masterdata/InactiveRowDelegate.h"
#include "masterdata/Unit_EditEmployee.h"

#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

namespace {
const QString kTable = QStringLiteral("ZLEMPLOYEE");
const QString kClassTable = QStringLiteral("ZlEmployeeClass");
const QString kNoRecord = QStringLiteral("当前没有员工记录。");
} // namespace

std::function<void(Tdm&, QWidget*)> TfrmZlEmployee::importScreen;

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
    : TfrmBaseBaseInfoLeftManager(dm, parent), data(QStringLiteral("SELECT * FROM ZLEMPLOYEE"))
{
    setObjectName(QStringLiteral("frmZlEmployee"));
    setWindowTitle(QStringLiteral("员工资料管理"));
    current() = this;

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
    setDataSet(&data);
    rowColours = new TInactiveRowDelegate(grid, QStringLiteral("EMPSTATE"));
    grid->view()->setItemDelegate(rowColours);

    // The department tree left of the grid.
    tvClass = new TClassTree(this);
    content()->removeWidget(grid);
    auto* split = new QSplitter(this);
    split->addWidget(tvClass);
    split->addWidget(grid);
    split->setStretchFactor(1, 1);
    content()->addWidget(split, 1);
    pmClass = new QMenu(this);
    pmClass->addAction(QStringLiteral("刷新类别"), this, &TfrmZlEmployee::reloadTree);
    tvClass->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tvClass, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { pmClass->exec(tvClass->viewport()->mapToGlobal(at)); });
    connect(tvClass, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item) { classChanged(item); });

    btnPrint->setText(QStringLiteral("导入"));
    btnPrint->setAccessibleName(QStringLiteral("导入"));
    btnPrint->show();
    btnPrint->setEnabled(static_cast<bool>(importScreen));
    actPinyin = btnMore->menu()->addAction(QStringLiteral("生成拼音简码"), this, &TfrmZlEmployee::makePinyinCodes);

    dropDownFields();
    reloadTree(); // selecting the root lists every employee
    dm_.GetDBGridCol(objectName(), *grid);
    dm_.GetFieldInfo(*grid, QStringLiteral("FTABLENAME=") + QuotedStr(kTable));
    dm_.ModuleIfTrue(QStringLiteral("mmEmp"), this);
}

TfrmZlEmployee::~TfrmZlEmployee()
{
    // the tree goes after this part of the screen; it must not list again
    tvClass->blockSignals(true);
    data.close();
}

void TfrmZlEmployee::FillSearchFields(std::vector<TFieldObj>& fields)
{
    fields.push_back(searchField(kTable, QStringLiteral("EmpCode"), QStringLiteral("工号")));
    fields.push_back(searchField(kTable, QStringLiteral("EmpName"), QStringLiteral("姓名")));
    fields.push_back(searchField(kTable, QStringLiteral("EmpSex"), QStringLiteral("性别")));
    fields.push_back(searchField(kTable, QStringLiteral("EmpPhone"), QStringLiteral("电话")));
    fields.push_back(searchField(kTable, QStringLiteral("EmpAddr"), QStringLiteral("地址")));
    fields.push_back({QStringLiteral("EmpState"), QStringLiteral("职员状态")});
    fields.push_back({QStringLiteral("IMCode"), QStringLiteral("拼音简码")});
    fields.push_back(searchField(kTable, QStringLiteral("EmpNote"), QStringLiteral("备注")));
}

void TfrmZlEmployee::RefreshRecord(const QString& AWhere)
{
    const QString where = AWhere.trimmed().isEmpty() ? QStringLiteral(" WHERE 1=1") : AWhere;
    ResetPage();
    data.close();
    data.setSql(SqlBeforeWhere(data.sql()) + where + QStringLiteral(" ORDER BY EMPCODE ASC"));
    loadPage();
}

void TfrmZlEmployee::reloadTree()
{
    tvClass->load(dm_, kClassTable);
    classChanged(tvClass->currentItem());
}

void TfrmZlEmployee::classChanged(QTreeWidgetItem* item)
{
    if (!item)
        return;
    if (item == tvClass->rootItem())
        RefreshRecord(QString());
    else
        RefreshRecord(QStringLiteral(" WHERE ClassID IN(") + tvClass->idList(item) + QStringLiteral(")"));
}

void TfrmZlEmployee::ClassRecord()
{
    TfrmClassSelect dialog(dm_, this);
    dialog.ShowMe(kClassTable);
    reloadTree();
}

void TfrmZlEmployee::PrintRecord()
{
    if (!importScreen)
        return;
    importScreen(dm_, this);
    RefreshRecord(QString());
}

void TfrmZlEmployee::AddRecord()
{
    TfrmEditEmployee dialog(dm_, this);
    dialog.AddRecord();
    if (dialog.savedCount() > 0)
        loadPage();
}

void TfrmZlEmployee::EditRecord()
{
    const int row = grid->currentRow();
    if (!data.isOpen() || row < 0 || row >= data.rowCount()) {
        ShowWarning(kNoRecord);
        return;
    }
    TfrmEditEmployee dialog(dm_, this);
    dialog.setRecord(data.row(row));
    dialog.EditRecord(data.row(row)[u"EMPCODE"].toString());
    loadPage();
}

void TfrmZlEmployee::DelRecord()
{
    const int row = grid->currentRow();
    if (!data.isOpen() || row < 0 || row >= data.rowCount()) {
        ShowWarning(kNoRecord);
        return;
    }
    if (!AskYesNo(QStringLiteral("是否真的要删除该员工资料。")))
        return;
    try {
        EmployeeStore::remove(dm_.db(), data.row(row)[u"EMPCODE"].toString());
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("删除失败。错误信息：") + errorText(e));
    }
    loadPage();
}

void TfrmZlEmployee::makePinyinCodes()
{
    if (!data.isOpen() || data.isEmpty()) {
        ShowWarning(QStringLiteral("当前没有职员记录。"));
        return;
    }
    std::vector<std::pair<QString, QString>> rows;
    for (const fb::Row& r : data.rows())
        rows.emplace_back(r[u"EMPCODE"].toString(), r[u"EMPNAME"].toString());
    try {
        EmployeeStore::writePinyinCodes(dm_.db(), rows);
    } catch (const std::exception& e) {
        ShowInfo(QStringLiteral("错误:") + errorText(e));
        return;
    }
    ShowInfo(QStringLiteral("生成拼音简码成功。刷新数据后可看到效果"));
}
