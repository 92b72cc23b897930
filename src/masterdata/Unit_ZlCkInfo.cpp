/*
 * Lists the warehouses of table ZLCKINFO in a paged grid and opens TfrmEditCkInfo to add or edit
 * one. Each change goes through the edit dialog or WarehouseStore, and the page is then reloaded
 * from data. Refreshing rebuilds data's SQL from a new WHERE condition. A single static QPointer
 * records the list constructed last, so instance() yields null once that widget is destroyed.
 */
#include "masterdata/Unit_ZlCkInfo.h"

#include "common/Common.h"
#include "common/ErrorText.h"
#include "common/UiHost.h"
#include "data/UnitDm.h"
#include "framework/DataGrid.h"
#include "framework/DataGridModel.h"
#include "framework/DmScreens.h"
#include "masterdata/Unit_EditCkInfo.h"
#include "masterdata/WarehouseStore.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kNoRecord = QStringLiteral("当前没有仓库信息。");
} // namespace

// The QPointer is a function-local static, and it resets itself to null when the widget it tracks
// is deleted.
QPointer<TfrmZlCkInfo>& TfrmZlCkInfo::current()
{
    static QPointer<TfrmZlCkInfo> open;
    return open;
}

TfrmZlCkInfo* TfrmZlCkInfo::instance()
{
    return current().data();
}

TfrmZlCkInfo::TfrmZlCkInfo(Tdm& dm, QWidget* parent)
    : TfrmBaseBaseInfoNotLeftManager(dm, parent), data(QStringLiteral("SELECT * FROM ZLCKINFO"))
{
    setObjectName(QStringLiteral("frmZlCkInfo"));
    setWindowTitle(QStringLiteral("仓库设置"));
    current() = this;
    grid->model()->setBoolTexts(QStringLiteral("CKSTATE"), QStringLiteral("启用"), QStringLiteral("停用"));
    btnClass->hide();
    content()->addWidget(grid, 1);
    grid->setColumns({{QStringLiteral("CKNAME"), QStringLiteral("仓库名称")},
                      {QStringLiteral("ADDR"), QStringLiteral("所在位置")},
                      {QStringLiteral("CKMAN"), QStringLiteral("仓库员")},
                      {QStringLiteral("CKPHONE"), QStringLiteral("联系电话")},
                      {QStringLiteral("CKNOTE"), QStringLiteral("备注说明")},
                      {QStringLiteral("CKSTATE"), QStringLiteral("使用状态")},
                      {QStringLiteral("OPERMAN"), QStringLiteral("操作员")},
                      {QStringLiteral("INPUTDATE"), QStringLiteral("录入时间")},
                      {QStringLiteral("LASTDATE"), QStringLiteral("最后修改时间")}});
    setDataSet(&data);

    // Rows are loaded before the saved column layout and the field settings are applied to the
    // grid.
    RefreshRecord(QString());
    GetDBGridCol(dm_, objectName(), *grid);
    GetFieldInfo(dm_, *grid, QStringLiteral("FTABLENAME=") + QuotedStr(QStringLiteral("ZLCKINFO")));
    ModuleIfTrue(dm_, QStringLiteral("mmCkInfo"), this);
}

TfrmZlCkInfo::~TfrmZlCkInfo()
{
    data.close();
}

void TfrmZlCkInfo::RefreshRecord(const QString& AWhere)
{
    // An empty or blank condition becomes " WHERE 1=1", so the built SQL always has a WHERE
    // clause. The condition is appended to SqlBeforeWhere of the current SQL, not to the SQL
    // itself.
    const QString where = AWhere.trimmed().isEmpty() ? QStringLiteral(" WHERE 1=1") : AWhere;
    ResetPage();
    data.close();
    data.setSql(SqlBeforeWhere(data.sql()) + where);
    loadPage();
}

void TfrmZlCkInfo::AddRecord()
{
    TfrmEditCkInfo dialog(dm_, this);
    dialog.AddRecord();
    // The list reloads only when the dialog reports at least one saved record.
    if (dialog.savedCount() > 0)
        loadPage();
}

void TfrmZlCkInfo::EditRecord()
{
    const int row = grid->currentRow();
    // currentRow can be negative when nothing is selected. It must also lie within the loaded rows
    // before data.row is read.
    if (!data.isOpen() || row < 0 || row >= data.rowCount()) {
        ShowWarning(kNoRecord);
        return;
    }
    TfrmEditCkInfo dialog(dm_, this);
    dialog.setRecord(data.row(row));
    dialog.EditRecord(data.row(row)[u"CKNAME"].toString());
    // The list reloads whether or not the dialog saved anything.
    loadPage();
}

void TfrmZlCkInfo::DelRecord()
{
    const int row = grid->currentRow();
    if (!data.isOpen() || row < 0 || row >= data.rowCount()) {
        ShowWarning(kNoRecord);
        return;
    }
    const QString name = data.row(row)[u"CKNAME"].toString();
    const QString inUse = QStringLiteral("该仓库已使用，不能删除");
    try {
        // This check runs before the prompt, so a warehouse already in use is refused without
        // asking for confirmation.
        if (WarehouseStore::isUsed(dm_.db(), name)) {
            ShowWarning(inUse);
            return;
        }
        if (!AskYesNo(QStringLiteral("是否真的要删除该仓库资料。")))
            return;
        // used in the meantime by another workstation
        if (!WarehouseStore::remove(dm_.db(), name)) {
            ShowWarning(inUse);
            return;
        }
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("删除失败。错误信息：") + errorText(e));
        return;
    }
    // A deleted warehouse that was the default in the settings stops being kept as the default.
    if (appContext().settings.defaultCK == name)
        appContext().settings.defaultCK.clear();
    loadPage();
}
