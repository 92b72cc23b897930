/*
 * Manages the customers and suppliers of table ZLCUSTOM in a category tree list, which
 * TfrmClassTreeList builds from the configuration passed to its constructor. Adding and editing
 * run TfrmEditCustom, while deletion and pinyin codes go through PartnerRules. Every successful
 * add, edit or delete ends in reopen(). Two statics are shared: open_ follows the list built last
 * and becomes null when that list is destroyed, and openImport holds the import routine the base
 * reads through importFunction().
 */
#include "masterdata/Unit_ZlCustom.h"

#include "common/Common.h"
#include "common/ErrorText.h"
#include "common/UiHost.h"
#include "data/UnitDm.h"
#include "framework/ClassTreeWidget.h"
#include "framework/DataGrid.h"
#include "masterdata/PartnerRules.h"
#include "masterdata/Unit_EditCustom.h"

#include <QAction>

QPointer<TfrmZlCustom> TfrmZlCustom::open_;
TfrmClassTreeList::ImportFunction TfrmZlCustom::openImport;

namespace {

std::vector<GridColumn> partnerColumns()
{
    // Every column gets width 100 and the flag true; only the format and the sum flag vary from
    // column to column.
    auto col = [](const char* field, const char* title, GridFormat format = GridFormat::Auto, bool sum = false) {
        return GridColumn{QString::fromLatin1(field), QString::fromUtf8(title), 100, true, format, sum};
    };
    // Only YFMONEY and YSMONEY use the Money format and set the sum flag. Every other column keeps
    // Auto and false.
    return {col("CUSCODE", "编码"),
            col("CUSNAME", "名称"),
            col("CUSMAN", "联系人"),
            col("CUSPHONE", "联系电话"),
            col("CUSADDR", "联系地址"),
            col("CUSFAX", "传真号码"),
            col("CUSEMAIL", "电子邮箱"),
            col("CUSURL", "公司网址"),
            col("CUSBANK", "开户行名称"),
            col("CUSACCNO", "开户账号"),
            col("CUSTAXNO", "税号"),
            col("YFMONEY", "预付款余额", GridFormat::Money, true),
            col("YSMONEY", "预收款余额", GridFormat::Money, true),
            col("CUSSTATE", "状态"),
            col("IMCODE", "拼音简码"),
            col("CUSNOTE", "备注说明"),
            col("INPUTDATE", "录入时间"),
            col("LASTDATE", "最后修改时间"),
            col("OPERMAN", "操作员")};
}

} // namespace

TfrmZlCustom::TfrmZlCustom(Tdm& dm, QWidget* parent)
    : TfrmClassTreeList(dm,
                        {QStringLiteral("frmZlCustom"), QStringLiteral("客户供应商资料管理"),
                         QStringLiteral("SELECT * FROM ZLCUSTOM"), QStringLiteral("ZLCUSTOM"),
                         QStringLiteral("ZlCustomClass"), QStringLiteral("CUSCODE"), QStringLiteral("CUSNAME"),
                         QStringLiteral("CUSSTATE"), QStringLiteral("刷新类别"), QStringLiteral("mmCustom")},
                        parent)
{
    // open_ is assigned before the grid is set up, so openList() already returns this list while
    // the constructor is still running.
    open_ = this;
    grid->setColumns(partnerColumns());
    grid->setFooterVisible(true);
    tvClass->setToolTip(QStringLiteral("右键可进行类别的操作：新增、修改等"));
    connect(actPinyin, &QAction::triggered, this, [this] { makePinyinCodes(); });
    dropDownFields();
    showList();
}

TfrmZlCustom::~TfrmZlCustom() = default;

TfrmZlCustom* TfrmZlCustom::openList()
{
    return open_.data();
}

void TfrmZlCustom::FillSearchFields(std::vector<TFieldObj>& fields)
{
    const QString table = QStringLiteral("ZLCUSTOM");
    const std::pair<const char*, const char*> entries[] = {
        {"CusCode", "编码"},      {"CusName", "名称"},      {"CusMan", "联系人"}, {"CusAddr", "联系地址"},
        {"CusPhone", "联系电话"}, {"CusEmail", "电子邮箱"}, {"CusUrl", "网址"},   {"CusFax", "传真"},
        {"CusBank", "开户行"},    {"CusAccNo", "帐号"},     {"CusTaxNo", "税号"}};
    // Entries are appended after whatever fields already holds; the vector is not cleared here.
    for (const auto& [column, caption] : entries)
        fields.push_back(searchField(table, QString::fromLatin1(column), QString::fromUtf8(caption)));
    // IMCode is added as a plain TFieldObj, not through searchField with the table name.
    fields.push_back({QStringLiteral("IMCode"), QStringLiteral("拼音简码")});
    fields.push_back(searchField(table, QStringLiteral("CUSNOTE"), QStringLiteral("备注说明")));
}

void TfrmZlCustom::RefreshRecord(const QString& AWhere)
{
    // An empty condition becomes " WHERE 1=1". For example, AWhere " WHERE CUSSTATE=1" yields
    // SqlBeforeWhere of the current SQL + " WHERE CUSSTATE=1 ORDER BY CUSCODE ASC".
    const QString where = AWhere.trimmed().isEmpty() ? QStringLiteral(" WHERE 1=1") : AWhere;
    // The wait window is a local object, so it stays up until the page has loaded and the method
    // returns.
    WaitWindow wait(QStringLiteral("正在载入数据，请稍后......"));
    ResetPage();
    data_.setSql(SqlBeforeWhere(data_.sql()) + where + QStringLiteral(" ORDER BY CUSCODE ASC"));
    loadPage();
}

void TfrmZlCustom::AddRecord()
{
    // An exception from building or running the dialog is reported and skips reopen(). Otherwise
    // the list reopens however the dialog was closed.
    try {
        TfrmEditCustom dialog(dm_, this);
        dialog.AddRecord();
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("打开窗体失败。") + errorText(e));
        return;
    }
    reopen();
}

void TfrmZlCustom::EditRecord()
{
    if (data_.isEmpty()) {
        ShowWarning(QStringLiteral("当前没有客户资料记录。"));
        return;
    }
    try {
        TfrmEditCustom dialog(dm_, this);
        // currentCode() names the partner to edit; the isEmpty check above ensures data_ has rows.
        dialog.EditRecord(currentCode());
    } catch (const std::exception& e) {
        ShowError(errorText(e));
        return;
    }
    reopen();
}

void TfrmZlCustom::DelRecord()
{
    if (data_.isEmpty()) {
        ShowWarning(QStringLiteral("当前没有记录。"));
        return;
    }
    const QString code = currentCode();
    const QString inUse = QStringLiteral("该往来位已经开始使用，不能删除，如不使用请修改为停用状态。");
    try {
        // A partner already in use is refused before the confirmation is asked.
        if (PartnerRules::inUse(dm_, code)) {
            ShowWarning(inUse);
            return;
        }
        if (!AskYesNo(QStringLiteral("是否真的要删除当前选中的信息。")))
            return;
        // Tested again inside the deleting transaction.
        if (PartnerRules::remove(dm_, code) == PartnerRules::DeleteResult::InUse) {
            ShowWarning(inUse);
            return;
        }
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("删除失败。错误信息：") + errorText(e));
        return;
    }
    reopen();
}

void TfrmZlCustom::makePinyinCodes()
{
    if (data_.isEmpty()) {
        ShowWarning(QStringLiteral("当前没有往来单位记录。"));
        return;
    }
    try {
        // Codes are generated only for the rows currently loaded. The list is not reloaded here,
        // which is why the success message asks for a refresh.
        PartnerRules::writePinyinCodes(dm_, loadedCodesAndNames());
    } catch (const std::exception& e) {
        ShowInfo(QStringLiteral("错误:") + errorText(e));
        return;
    }
    ShowInfo(QStringLiteral("生成拼音简码成功。刷新后可看到效果"));
}
