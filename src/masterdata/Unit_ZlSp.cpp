/*
 * Manages the goods of table ZLSPINFO as a category tree list and adds a batch mode. A checkbox
 * switches the grid to multi-select with check boxes, and the 批量操作 menu then sets state, stock
 * limits or category for the chosen goods, or for every loaded row when batch mode is off. Each
 * batch action runs warnIfEmpty, asks the user for a value or a confirmation, calls operationCodes
 * for the codes, and then calls runBatch to write through GoodsRules and reopen. Hiding disabled
 * goods is stored in the settings and becomes an extra condition in RefreshRecord.
 */
#include "masterdata/Unit_ZlSp.h"

#include "common/Common.h"
#include "common/ErrorText.h"
#include "common/UiHost.h"
#include "data/UnitDm.h"
#include "framework/DataGrid.h"
#include "framework/FormWidgets.h"
#include "framework/Unit_ClassSelect.h"
#include "masterdata/GoodsRules.h"
#include "masterdata/Unit_EditSp.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

QPointer<TfrmZlSp> TfrmZlSp::open_;
TfrmClassTreeList::ImportFunction TfrmZlSp::openImport;
// printLabels is set from elsewhere. While it is empty, the label button starts disabled and its
// click does nothing.
std::function<void(Tdm&, QWidget*)> TfrmZlSp::printLabels;

namespace {

const QString kNoGoods = QStringLiteral("当前没有商品记录。");
const QString kWholePage = QStringLiteral("是否执行批量操作，执行后将对当前表格中的数据进行设置。");

std::vector<GridColumn> goodsColumns()
{
    auto col = [](const char* field, const char* title, GridFormat format = GridFormat::Auto) {
        return GridColumn{QString::fromLatin1(field), QString::fromUtf8(title), 100, true, format, false};
    };
    return {col("SPCODE", "商品编码"),
            col("SPNAME", "商品名称"),
            col("SPPINPAI", "品牌名称"),
            col("SPCOLOR", "商品颜色"),
            col("SPKG", "规格型号"),
            col("SPSN", "条形码"),
            col("SPDW", "计量单位"),
            col("SPINPRICE", "预设入库价", GridFormat::Price),
            col("SPOUTPRICE", "预设出库价", GridFormat::Price),
            col("SPLOW", "库存下限", GridFormat::Count),
            col("SPHI", "库存上限", GridFormat::Count),
            col("SPSTATE", "状态"),
            col("IMCODE", "拼音简码"),
            col("SPNOTE", "备注说明"),
            col("INPUTDATE", "录入时间"),
            col("LASTDATE", "最后修改时间"),
            col("OPERMAN", "操作员")};
}

} // namespace

TfrmZlSp::TfrmZlSp(Tdm& dm, QWidget* parent)
    : TfrmClassTreeList(dm,
                        {QStringLiteral("frmZlSp"), QStringLiteral("商品资料管理"),
                         QStringLiteral("SELECT  * FROM ZLSPINFO"), QStringLiteral("ZLSPINFO"),
                         QStringLiteral("ZlSpClass"), QStringLiteral("SPCODE"), QStringLiteral("SPNAME"),
                         QStringLiteral("SPSTATE"), QStringLiteral("刷新商品类别"), QStringLiteral("mmSpInfo")},
                        parent)
{
    open_ = this;
    grid->setColumns(goodsColumns());

    btnPrintLabel = makeButton(QStringLiteral("打印标签条码"), "btnPrintLabel", this);
    chkBatch = new QCheckBox(QStringLiteral("批量选择"), this);
    chkBatch->setObjectName(QStringLiteral("chkBatch"));
    chkHideDisabled = new QCheckBox(QStringLiteral("不显示已停用商品"), this);
    chkHideDisabled->setObjectName(QStringLiteral("chkHideDisabled"));
    rbAll = new QRadioButton(QStringLiteral("全选"), this);
    rbAll->setObjectName(QStringLiteral("rbAll"));
    rbNone = new QRadioButton(QStringLiteral("全清"), this);
    rbNone->setObjectName(QStringLiteral("rbNone"));
    rbAll->hide();
    rbNone->hide();
    auto* extras = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{btnPrintLabel, chkBatch, chkHideDisabled, rbAll, rbNone})
        extras->addWidget(w);
    extras->addStretch();
    // The row of extra controls is inserted at index 1 of the content layout.
    content()->insertLayout(1, extras);

    batchMenu = btnMore->menu()->addMenu(QStringLiteral("批量操作"));
    actDisable =
        batchMenu->addAction(QStringLiteral("批量停用当前表格中的商品"), this, [this] { batchSetState(false); });
    actEnable = batchMenu->addAction(QStringLiteral("批量启用当前表格中的商品"), this, [this] { batchSetState(true); });
    actUpperLimit =
        batchMenu->addAction(QStringLiteral("批量设置当前表格的商品上限"), this, [this] { batchSetLimit(true); });
    actLowerLimit =
        batchMenu->addAction(QStringLiteral("批量设置当前表格的商品下限"), this, [this] { batchSetLimit(false); });
    actClass = batchMenu->addAction(QStringLiteral("批量设置当前表格的商品分类"), this, [this] { batchSetClass(); });
    connect(actPinyin, &QAction::triggered, this, [this] { makePinyinCodes(); });

    connect(chkBatch, &QCheckBox::toggled, this, &TfrmZlSp::batchModeChanged);
    connect(rbAll, &QRadioButton::clicked, this, [this] {
        // Selects every loaded row; with 3 rows the list is {0, 1, 2}.
        std::vector<int> rows(static_cast<size_t>(data_.rowCount()));
        for (int i = 0; i < data_.rowCount(); ++i)
            rows[static_cast<size_t>(i)] = i;
        grid->setSelectedRows(rows);
    });
    connect(rbNone, &QRadioButton::clicked, this, [this] { grid->setSelectedRows({}); });
    connect(btnPrintLabel, &QPushButton::clicked, this, [this] {
        if (printLabels)
            printLabels(dm_, this);
    });
    // printLabels is read once here, so setting it later does not change the button's enabled
    // state; the click handler checks it again.
    btnPrintLabel->setEnabled(static_cast<bool>(printLabels));

    // The box is set before its toggled signal is connected, so restoring the saved choice does
    // not call hideDisabledChanged.
    chkHideDisabled->setChecked(appContext().settings.spState == 1);
    connect(chkHideDisabled, &QCheckBox::toggled, this, &TfrmZlSp::hideDisabledChanged);
    dropDownFields();
    showList();
}

TfrmZlSp::~TfrmZlSp() = default;

TfrmZlSp* TfrmZlSp::openList()
{
    return open_.data();
}

void TfrmZlSp::FillSearchFields(std::vector<TFieldObj>& fields)
{
    const QString table = QStringLiteral("ZLSPINFO");
    const std::pair<const char*, const char*> entries[] = {
        {"SpCode", "商品编码"},   {"SpName", "商品名称"}, {"SpKg", "规格型号"}, {"SpDW", "单位"},
        {"SpPinPai", "品牌名称"}, {"SpColor", "颜色"},    {"SpSn", "条形码"},   {"SpNote", "备注说明"}};
    for (const auto& [column, caption] : entries)
        fields.push_back(searchField(table, QString::fromLatin1(column), QString::fromUtf8(caption)));
    fields.push_back({QStringLiteral("IMCode"), QStringLiteral("拼音简码")});
}

void TfrmZlSp::RefreshRecord(const QString& AWhere)
{
    // An empty condition becomes " WHERE 1=1 " so the optional AND has a WHERE to join. With no
    // condition and the box ticked, the SQL ends " WHERE 1=1  AND SpState=true  ORDER BY SPCODE
    // ASC". The pointer test skips the filter while chkHideDisabled is null.
    QString where = AWhere.trimmed().isEmpty() ? QStringLiteral(" WHERE 1=1 ") : AWhere;
    if (chkHideDisabled && chkHideDisabled->isChecked())
        where += QStringLiteral(" AND SpState=true ");
    WaitWindow wait(QStringLiteral("正在载入数据，请稍后......"));
    ResetPage();
    data_.setSql(SqlBeforeWhere(data_.sql()) + where + QStringLiteral(" ORDER BY SPCODE ASC"));
    loadPage();
}

void TfrmZlSp::hideDisabledChanged(bool on)
{
    AppContext& app = appContext();
    // The in-memory setting changes first and stays changed even if SysSettings::writeKey throws.
    // The refresh runs in both cases.
    app.settings.spState = on ? 1 : 0;
    try {
        SysSettings::writeKey(app.programDir, SettingKeys::SysSet, SettingKeys::SpState,
                              on ? QStringLiteral("1") : QStringLiteral("0"));
    } catch (const std::exception& e) {
        ShowError(errorText(e));
    }
    // Every goods again, whatever category was chosen.
    RefreshRecord(QString());
}

void TfrmZlSp::batchModeChanged(bool on)
{
    rbAll->setVisible(on);
    rbNone->setVisible(on);
    // Qt will not uncheck the checked button of an auto-exclusive set. So rbAll's flag is lifted
    // while both buttons are cleared, then restored.
    rbAll->setAutoExclusive(false);
    rbAll->setChecked(false);
    rbNone->setChecked(false);
    rbAll->setAutoExclusive(true);
    grid->setMultiSelect(on);
    grid->setCheckColumn(on); // ticking a box selects its goods, no Ctrl or Shift needed
    if (on) {
        ShowInfo(QStringLiteral("多项选择后可以点击工具条的【更多】按钮执行批量操作菜单或批量删除"));
    } else {
        // Leaving batch mode narrows the selection to the current row, or to nothing when there is
        // none.
        const int current = grid->currentRow();
        grid->setSelectedRows(current >= 0 ? std::vector<int>{current} : std::vector<int>{});
    }
}

// ---------------------------------------------------------------- records

void TfrmZlSp::AddRecord()
{
    // Building and running the dialog share one try block, and an exception skips reopen().
    try {
        TfrmEditSp dialog(dm_, this);
        dialog.AddRecord();
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("打开窗体失败。") + errorText(e));
        return;
    }
    reopen();
}

void TfrmZlSp::EditRecord()
{
    if (data_.isEmpty()) {
        ShowWarning(kNoGoods);
        return;
    }
    try {
        TfrmEditSp dialog(dm_, this);
        dialog.EditRecord(currentCode());
    } catch (const std::exception& e) {
        ShowError(errorText(e));
        return;
    }
    reopen();
}

void TfrmZlSp::DelRecord()
{
    if (data_.isEmpty()) {
        ShowWarning(kNoGoods);
        return;
    }
    QStringList codes;
    // Batch mode is read once; it decides both which codes are deleted and which message is shown.
    const bool batch = chkBatch->isChecked();
    try {
        if (!batch) {
            codes << currentCode();
            // Only a single goods is tested before the prompt. A batch goes straight to
            // confirmation and relies on the test inside remove.
            if (GoodsRules::inUse(dm_, codes)) {
                ShowWarning(QStringLiteral("该商品已经开始使用，不能删除，如不使用请修改为停用状态。"));
                return;
            }
        } else {
            codes = codesOf(grid->selectedRows());
            if (codes.isEmpty()) {
                ShowInfo(QStringLiteral("请选择需要删除的商品。"));
                return;
            }
        }
        if (!AskYesNo(QStringLiteral("是否真的要删除当前选中的商品资料。")))
            return;
        // The usage test runs again inside the deleting transaction, so goods
        // that came into use meanwhile are never deleted.
        if (GoodsRules::remove(dm_, codes) == GoodsRules::DeleteResult::InUse) {
            if (batch)
                ShowInfo(QStringLiteral("所选商品已经在单据中录入使用，不能删除"));
            else
                ShowWarning(QStringLiteral("该商品已经开始使用，不能删除，如不使用请修改为停用状态。"));
            return;
        }
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("删除失败。错误信息：") + errorText(e));
        return;
    }
    reopen();
}

// ---------------------------------------------------------------- batch operations

bool TfrmZlSp::warnIfEmpty()
{
    // Returns true when it warned, telling the caller to stop.
    if (!data_.isEmpty())
        return false;
    ShowWarning(kNoGoods);
    return true;
}

std::optional<QStringList> TfrmZlSp::confirmSelection()
{
    // Returns nullopt when nothing is selected or the user declines, and the callers then do
    // nothing.
    const QStringList codes = codesOf(grid->selectedRows());
    if (codes.isEmpty()) {
        ShowInfo(QStringLiteral("请选择需要操作的商品。"));
        return std::nullopt;
    }
    if (!AskYesNo(QStringLiteral("是否真的要操作当前选中的商品资料。")))
        return std::nullopt;
    return codes;
}

std::optional<QStringList> TfrmZlSp::operationCodes(const QString& wholePageQuestion)
{
    // In batch mode this returns the selected codes after confirmation. Otherwise it returns every
    // loaded code, after asking wholePageQuestion unless that text is empty.
    if (chkBatch->isChecked())
        return confirmSelection();
    if (!wholePageQuestion.isEmpty() && !AskYesNo(wholePageQuestion))
        return std::nullopt;
    return loadedCodes();
}

void TfrmZlSp::runBatch(const QStringList& codes, const std::function<void(const QStringList&)>& write)
{
    // Batch mode is captured before write runs. The two modes differ only in the wording of the
    // messages, and a write error skips reopen().
    const bool batch = chkBatch->isChecked();
    try {
        write(codes);
    } catch (const std::exception& e) {
        if (batch)
            ShowError(QStringLiteral("修改失败。错误信息：") + errorText(e));
        else
            ShowInfo(QStringLiteral("错误:") + errorText(e));
        return;
    }
    reopen();
    ShowInfo(batch ? QStringLiteral("修改成功") : QStringLiteral("已设置成功"));
}

void TfrmZlSp::batchSetState(bool inUse)
{
    if (warnIfEmpty())
        return;
    const auto codes = operationCodes(kWholePage);
    if (!codes)
        return;
    runBatch(*codes, [this, inUse](const QStringList& c) { GoodsRules::setState(dm_, c, inUse); });
}

void TfrmZlSp::batchSetLimit(bool upper)
{
    if (warnIfEmpty())
        return;
    // This question is asked in both modes, which is why operationCodes later receives an empty
    // question. In batch mode confirmSelection still asks its own question.
    if (!AskYesNo(kWholePage))
        return;
    const auto answer =
        uiHost().askText(QStringLiteral("请输入一个数值"), upper ? QStringLiteral("请输入一个库存上限数值：")
                                                                 : QStringLiteral("请输入一个库存下限数值："));
    if (!answer)
        return;
    // Text that Decimal::tryParse cannot read is rejected.
    const auto number = Decimal::tryParse(answer->trimmed());
    if (!number) {
        ShowError(QStringLiteral("请输入一个合法的数值。"));
        return;
    }
    // The limit is rounded half away from zero to the decimals that Decimal::decimalsOf gives for
    // settings.countSet. With 2 decimals, 12.345 becomes 12.35 and -12.345 becomes -12.35.
    const Decimal limit = number->roundedHalfAway(Decimal::decimalsOf(appContext().settings.countSet));
    const auto codes = operationCodes(QString());
    if (!codes)
        return;
    runBatch(*codes, [this, upper, limit](const QStringList& c) {
        if (upper)
            GoodsRules::setUpperLimit(dm_, c, limit);
        else
            GoodsRules::setLowerLimit(dm_, c, limit);
    });
}

void TfrmZlSp::batchSetClass()
{
    if (warnIfEmpty())
        return;
    TfrmClassSelect picker(dm_, this);
    picker.ShowMe(QStringLiteral("ZlSpClass"));
    // An empty result means no category was chosen, and nothing is changed.
    const QString chosen = picker.GetClass();
    if (chosen.isEmpty())
        return;
    // The id is the text before ")" read as an integer, so "12)饮料" gives 12. QString::toInt yields
    // 0 when that text is not a number.
    const int classId = TextBefore(chosen, QStringLiteral(")")).toInt();
    // The category is picked before the codes are requested, so cancelling either step writes
    // nothing.
    const auto codes = operationCodes(QStringLiteral("是否对当前表格中的商品批量设置分类？"));
    if (!codes)
        return;
    runBatch(*codes, [this, classId](const QStringList& c) { GoodsRules::setClass(dm_, c, classId); });
}

void TfrmZlSp::makePinyinCodes()
{
    if (warnIfEmpty())
        return;
    try {
        // Only the loaded rows are covered. Unlike the partner list, this list reopens afterwards
        // so the new codes show at once.
        GoodsRules::writePinyinCodes(dm_, loadedCodesAndNames());
    } catch (const std::exception& e) {
        ShowInfo(QStringLiteral("错误:") + errorText(e));
        return;
    }
    reopen();
    ShowInfo(QStringLiteral("生成拼音简码成功"));
}
