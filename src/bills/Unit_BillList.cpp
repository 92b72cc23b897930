/*
 * Lists the saved bills of one kind: the head rows in a paged grid, and under it the lines of the
 * current bill. It also runs the commands on them. The constructor builds the columns, captions,
 * command availability and rights, then loads the current month. SearchRecord rebuilds the WHERE
 * clause with bound values and reloads. loadLines reopens the line query for the chosen row and
 * records in linesOf_ which bill those lines belong to, so that post can refuse when the grid and
 * the lines disagree. Add, edit, view and copy open the entry screens registered in BillScreens
 * through openEntry, which reports exceptions and reloads while keeping the row. Delete and
 * confirmation go to the trade or stock stores and posting, unless backend_ supplies its own
 * columns, condition or posting.
 */
#include "bills/Unit_BillList.h"

#include "bills/BillScreens.h"
#include "bills/StockBillPosting.h"
#include "bills/StockBillStore.h"
#include "bills/TradeBillPosting.h"
#include "bills/TradeBillStore.h"
#include "common/Common.h"
#include "common/UiHost.h"
#include "data/AppContext.h"
#include "data/UnitDm.h"
#include "data/fb/Error.h"
#include "framework/DataGrid.h"
#include "framework/DmScreens.h"
#include "framework/ScreenRegistry.h"

#include <QDateEdit>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Builds the filter that picks the caption rows of one table, for example FTABLENAME='T' AND
// FLAG='1' for table T with flag 1. Both values are pasted into the text as they are, and callers
// take them from the bill kind.
QString captionFilter(const QString& table, const QString& flag = QString())
{
    QString filter = QStringLiteral("FTABLENAME='%1'").arg(table);
    // An empty flag leaves the filter on the table name alone.
    if (!flag.isEmpty())
        filter += QStringLiteral(" AND FLAG='%1'").arg(flag);
    return filter;
}

} // namespace

// bills_ starts as a plain SELECT of the head table; SearchRecord later keeps the part before its
// WHERE and appends the conditions. lines_ keeps :sCode as a parameter, which loadLines binds for
// each bill.
TfrmBillList::TfrmBillList(Tdm& dm, const QString& kind, QWidget* parent, Backend backend)
    : TfrmBaseDataLeftManager(dm, parent), kind_(BillKinds::of(kind)), backend_(std::move(backend)),
      bills_(QStringLiteral("SELECT * FROM ") + kind_.headTable),
      lines_(QStringLiteral("SELECT * FROM %1 WHERE billcode=:sCode").arg(kind_.lineTable))
{
    setObjectName(kind_.listName);
    setWindowTitle(kind_.listCaption);
    if (trades())
        dm_.CalcFields(bills_); // the amount still to collect or pay
    setDataSet(&bills_);
    lineGrid->setDataSet(&lines_);

    // Only kinds with a settled filter get the settlement radio group and the 复制新增 command. The
    // three buttons are moved into their own group box, so their exclusivity stays separate from
    // the confirmation-state buttons under options.
    if (kind_.settledFilter) {
        // Settled and unsettled bills: beside the confirmation states.
        auto* options = rbAll->parentWidget();
        rbSettled = new QRadioButton(QStringLiteral("已结算单据"), options);
        rbSettled->setObjectName(QStringLiteral("rbSettled"));
        rbUnsettled = new QRadioButton(QStringLiteral("未结算单据"), options);
        rbUnsettled->setObjectName(QStringLiteral("rbUnsettled"));
        rbAnySettled = new QRadioButton(QStringLiteral("全部结算状态"), options);
        rbAnySettled->setObjectName(QStringLiteral("rbAnySettled"));
        rbAnySettled->setChecked(true);
        auto* group = new QGroupBox(QStringLiteral("结算"), options->parentWidget());
        auto* layout = new QVBoxLayout(group);
        for (QRadioButton* r : {rbSettled, rbUnsettled, rbAnySettled}) {
            r->setParent(group);
            layout->addWidget(r);
        }
        options->parentWidget()->layout()->addWidget(group);
        // Each choice stores the state and searches again at once; SearchRecord reads settled_
        // when it builds the WHERE clause.
        const auto choose = [this](Settled s) {
            settled_ = s;
            search();
        };
        connect(rbSettled, &QRadioButton::clicked, this, [choose] { choose(Settled::Yes); });
        connect(rbUnsettled, &QRadioButton::clicked, this, [choose] { choose(Settled::No); });
        connect(rbAnySettled, &QRadioButton::clicked, this, [choose] { choose(Settled::Any); });
        popup->addSeparator();
        QAction* copy = popup->addAction(QStringLiteral("复制新增"));
        copy->setObjectName(QStringLiteral("N11"));
        // A triggered copy does nothing while 新增 is disabled, so whatever switched off adding also
        // stops copying.
        connect(copy, &QAction::triggered, this, [this] {
            if (btnAdd->isEnabled())
                N11Click();
        });
    }

    // Order matters: the columns exist before GetFieldInfo gives them captions. fitBillCodeColumn
    // runs after the rows and the saved layout, so it measures loaded codes and only widens what
    // the layout set.
    buildColumns();
    GetFieldInfo(dm_, *grid, captionFilter(kind_.headTable, kind_.captionFlag));
    applyAvailability();
    ModuleIfTrue(dm_, kind_.module, this);
    dropDownFields();
    RefreshRecord();
    // The saved layout applies only to a grid with its data open.
    GetDBGridCol(dm_, objectName(), *grid);
    fitBillCodeColumn();
}

// Head columns of sale and purchase bills. kind_.sale chooses the receivable or payable captions,
// and kind_.party is put before 名称 for the counterpart column.
std::vector<GridColumn> TfrmBillList::tradeColumns() const
{
    const QString party = kind_.party;
    const QString due = kind_.sale ? QStringLiteral("应收金额") : QStringLiteral("应付金额");
    const QString paid = kind_.sale ? QStringLiteral("已收金额") : QStringLiteral("已付金额");
    const QString open = kind_.sale ? QStringLiteral("未收金额") : QStringLiteral("未付金额");
    return {
        {QStringLiteral("BILLCODE"), QStringLiteral("单据编号"), 150},
        {QStringLiteral("DDATE"), QStringLiteral("单据日期"), 90},
        {QStringLiteral("CUSNAME"), party + QStringLiteral("名称"), 160},
        {QStringLiteral("CKNAME"), QStringLiteral("仓库名称"), 90},
        {QStringLiteral("BILLQTY"), QStringLiteral("数量合计"), 80, true, GridFormat::Count, true},
        {QStringLiteral("BILLMONEY"), QStringLiteral("单据金额"), 90, true, GridFormat::Money, true},
        {QStringLiteral("YHMONEY"), QStringLiteral("优惠金额"), 80, true, GridFormat::Money, true},
        {QStringLiteral("WLMONEY"), QStringLiteral("物流费用"), 80, true, GridFormat::Money, true},
        {QStringLiteral("YSMONEY"), due, 90, true, GridFormat::Money, true},
        {QStringLiteral("GETEDMONEY"), paid, 90, true, GridFormat::Money, true},
        {QStringLiteral("NOGET"), open, 90, true, GridFormat::Money, true},
        {QStringLiteral("BILLMAN"), QStringLiteral("经手人"), 70},
        {QStringLiteral("ISSH"), QStringLiteral("审核"), 50},
        {QStringLiteral("ISOVER"), QStringLiteral("结算"), 50},
        {QStringLiteral("ISPRINT"), QStringLiteral("打印状态"), 60},
        {QStringLiteral("SHMAN"), QStringLiteral("审核人"), 70},
        {QStringLiteral("MONEYTYPE"), QStringLiteral("结算方式"), 80},
        {QStringLiteral("SHTYPE"), QStringLiteral("送货方式"), 80},
        {QStringLiteral("CUSMAN"), QStringLiteral("联系人"), 70},
        {QStringLiteral("CUSPHONE"), QStringLiteral("联系电话"), 100},
        {QStringLiteral("BILLNOTE"), QStringLiteral("摘要说明"), 160},
        {QStringLiteral("OPERMAN"), QStringLiteral("操作员"), 70},
    };
}

// Head columns of stock bills, built up by kind. A kind with a source column shows 调出仓库 and 调入仓库
// instead of one warehouse. A type label adds the in/out type and the unit. Count layouts have no
// quantity or amount totals. For example, a transfer with no type label and a non-count layout
// gets 2 + 2 + 2 + 7 = 13 columns.
std::vector<GridColumn> TfrmBillList::stockColumns() const
{
    std::vector<GridColumn> c = {{QStringLiteral("BILLCODE"), QStringLiteral("单据编号"), 150},
                                 {QStringLiteral("DDATE"), QStringLiteral("单据日期"), 90}};
    if (!kind_.sourceColumn.isEmpty())
        c.insert(c.end(), {{QStringLiteral("OUTCK"), QStringLiteral("调出仓库"), 90},
                           {QStringLiteral("INCK"), QStringLiteral("调入仓库"), 90}});
    else
        c.push_back({QStringLiteral("CKNAME"), QStringLiteral("仓库名称"), 90});
    if (!kind_.typeLabel.isEmpty())
        c.insert(c.end(), {{QStringLiteral("INOUTTYPE"), kind_.typeLabel, 80},
                           {QStringLiteral("CUSNAME"), QStringLiteral("单位名称"), 160}});
    if (kind_.layout != BillKinds::Layout::Count)
        c.insert(c.end(),
                 {{QStringLiteral("BILLQTY"), QStringLiteral("数量合计"), 80, true, GridFormat::Count, true},
                  {QStringLiteral("BILLMONEY"), QStringLiteral("单据金额"), 90, true, GridFormat::Money, true}});
    c.insert(c.end(), {{QStringLiteral("BILLMAN"), QStringLiteral("经手人"), 70},
                       {QStringLiteral("ISSH"), QStringLiteral("审核"), 50},
                       {QStringLiteral("ISPRINT"), QStringLiteral("打印状态"), 60},
                       {QStringLiteral("SHMAN"), QStringLiteral("审核人"), 70},
                       {QStringLiteral("MYBILLCODE"), QStringLiteral("自定义单号"), 90},
                       {QStringLiteral("BILLNOTE"), QStringLiteral("摘要说明"), 160},
                       {QStringLiteral("OPERMAN"), QStringLiteral("操作员"), 70}});
    return c;
}

// Line columns: the goods description first, then the figures of the layout, with 备注 last in every
// case.
std::vector<GridColumn> TfrmBillList::lineColumns() const
{
    std::vector<GridColumn> c = {{QStringLiteral("SPCODE"), QStringLiteral("商品编码"), 90},
                                 {QStringLiteral("SPNAME"), QStringLiteral("商品名称"), 160},
                                 {QStringLiteral("SPKG"), QStringLiteral("规格型号"), 90},
                                 {QStringLiteral("SPDW"), QStringLiteral("单位"), 50},
                                 {QStringLiteral("SPPINPAI"), QStringLiteral("品牌"), 70},
                                 {QStringLiteral("SPCOLOR"), QStringLiteral("颜色"), 60}};
    switch (kind_.layout) {
    // Stock counts show the system and actual stock and the difference between them instead of a
    // price.
    case BillKinds::Layout::Count:
        c.insert(c.end(), {{QStringLiteral("SPSYSQTY"), QStringLiteral("系统库存"), 70, true, GridFormat::Count},
                           {QStringLiteral("SPPDQTY"), QStringLiteral("实际库存"), 70, true, GridFormat::Count},
                           {QStringLiteral("SPQTY"), QStringLiteral("损溢数量"), 70, true, GridFormat::Count, true}});
        break;
    case BillKinds::Layout::Trade15:
    case BillKinds::Layout::Simple12:
    case BillKinds::Layout::None:
        c.insert(c.end(), {{QStringLiteral("SPQTY"), QStringLiteral("数量"), 70, true, GridFormat::Count, true},
                           {QStringLiteral("SPPRICE"), QStringLiteral("单价"), 80, true, GridFormat::Price}});
        // Only trade bills carry a discount and a discounted price between the unit price and the
        // amount.
        if (trades())
            c.insert(c.end(),
                     {// A discount factor keeps its decimals (0.85), whatever the count format.
                      {QStringLiteral("JK"), QStringLiteral("折扣"), 60, true, GridFormat::Plain},
                      {QStringLiteral("JKPRICE"), QStringLiteral("折后单价"), 80, true, GridFormat::Price}});
        c.push_back({QStringLiteral("SPMONEY"), QStringLiteral("金额"), 90, true, GridFormat::Money, true});
        break;
    }
    c.push_back({QStringLiteral("SPNOTE"), QStringLiteral("备注"), 120});
    return c;
}

void TfrmBillList::buildColumns()
{
    // Columns from backend_ take precedence; otherwise trades() picks the trade or stock set.
    grid->setColumns(backend_.columns ? backend_.columns() : trades() ? tradeColumns() : stockColumns());
    grid->setFooterVisible(true);
    // ISPRINT is shown as 已打印 or 未打印 instead of a bare flag.
    grid->model()->setBoolTexts(QStringLiteral("ISPRINT"), QStringLiteral("已打印"), QStringLiteral("未打印"));
    lineGrid->setColumns(backend_.lineColumns ? backend_.lineColumns() : lineColumns());
    lineGrid->setFooterVisible(true);
    // Line captions always come from the ZLSPINFO caption rows, whatever the bill kind.
    GetFieldInfo(dm_, *lineGrid, captionFilter(QStringLiteral("ZLSPINFO")));
}

void TfrmBillList::applyAvailability()
{
    // Without its entry screen or the print screen a command does not pretend.
    const BillScreens::EntryScreen* entry = BillScreens::entry(kind_.code);
    btnAdd->setEnabled(entry && entry->add);
    btnEdit->setEnabled(entry && entry->edit);
    btnView->setEnabled(entry && entry->view);
    // Printing depends only on a print screen being registered, not on the bill kind.
    btnPrint->setEnabled(static_cast<bool>(ScreenRegistry::printBill()));
    // The N11 action exists only when the constructor added it for settled-filter kinds; otherwise
    // nothing is enabled here.
    if (QAction* copy = popup->findChild<QAction*>(QStringLiteral("N11")))
        copy->setEnabled(entry && entry->copy);
}

void TfrmBillList::FillComboBoxField(std::vector<TFieldObj>& fields)
{
    // Each search field pairs its column name with the caption found for it among the head table's
    // caption rows, matched on the field name in upper case.
    for (const BillKinds::Kind::SearchField& f : kind_.searchFields) {
        const QString& field = f.field;
        const QString filter = captionFilter(kind_.headTable, kind_.captionFlag)
                               + QStringLiteral(" AND FFIELDNAME='%1'").arg(field.toUpper());
        fields.push_back({field, dm_.GetFieldInfoOnlyOne(f.caption, filter)});
    }
}

// For example, dates from the 1st to the 31st with field CUSNAME, value " 01 " and ALike set give
// WHERE DDATE BETWEEN :dt1 AND :dt2 AND CUSNAME LIKE :key, with :key bound to %01%.
void TfrmBillList::SearchRecord(const QDate& ABeginDate, const QDate& AEndDate, const QString& AFieldName,
                                const QString& AFieldValue, bool ALike, TBillState ABs)
{
    // What the user typed is bound, never pasted into the statement; the
    // field is one of FillComboBoxField's column names.
    QString where = QStringLiteral(" WHERE DDATE BETWEEN :dt1 AND :dt2");
    fb::Params params{{QStringLiteral("dt1"), ABeginDate}, {QStringLiteral("dt2"), AEndDate}};
    // A backend condition replaces the BILLTYPE test. Without one, typedHead kinds keep only the
    // head rows whose BILLTYPE is this kind's code.
    if (backend_.condition) {
        backend_.condition(where, params);
    } else if (kind_.typedHead) {
        where += QStringLiteral(" AND BILLTYPE=:kind");
        params.emplace_back(QStringLiteral("kind"), kind_.code);
    }
    const QString field = AFieldName.trimmed();
    const QString value = AFieldValue.trimmed();
    // A column name cannot be bound, so it enters the text only when it is a single identifier. If
    // the check fails or the value is empty, no key condition is added and only the dates and
    // states filter.
    static const QRegularExpression columnName(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!value.isEmpty() && columnName.match(field).hasMatch()) {
        where += QStringLiteral(" AND ") + field + (ALike ? QStringLiteral(" LIKE :key") : QStringLiteral(" = :key"));
        params.emplace_back(QStringLiteral("key"), ALike ? QLatin1Char('%') + value + QLatin1Char('%') : value);
    }
    // Any other bill state adds no confirmation condition.
    if (ABs == TBillState::bsComfir)
        where += QStringLiteral(" AND IsSH=TRUE ");
    else if (ABs == TBillState::bsCancel)
        where += QStringLiteral(" AND IsSH=FALSE ");
    // Settled::Any adds no settlement condition.
    if (settled_ == Settled::Yes)
        where += QStringLiteral(" AND IsOver = TRUE ");
    else if (settled_ == Settled::No)
        where += QStringLiteral(" AND IsOver = FALSE ");
    // A new search starts again from the first page.
    ResetPage();
    // The statement is cut back to the part before its WHERE each time, so repeated searches
    // replace the conditions instead of adding to them. The newest codes come first.
    bills_.setSql(SqlBeforeWhere(bills_.sql()) + where + QStringLiteral(" ORDER BY BILLCODE DESC"));
    bills_.setParams(std::move(params));
    loadPage();
    // The lines follow whichever row is current after the reload.
    loadLines(grid->currentRow());
}

// The width is the widest of three texts, plus 20 pixels: a sample code of the kind, each loaded
// code, and the column title. For example, if the texts need 130 and the column is 140 wide, it
// becomes 150; a column already 160 wide stays as it is.
void TfrmBillList::fitBillCodeColumn()
{
    const int column = grid->columnIndex(u"BILLCODE");
    // Backend columns without BILLCODE leave nothing to fit.
    if (column < 0)
        return;
    // Codes look like "XS.20240315-00001"; one made of wide digits stands in
    // for the codes of later pages.
    const QFontMetrics cells(grid->view()->font());
    int needed = cells.horizontalAdvance(kind_.code + QStringLiteral(".88888888-88888"));
    for (const fb::Row& row : bills_.rows())
        needed = std::max(needed, cells.horizontalAdvance(row[u"BILLCODE"].toString()));
    needed = std::max(needed, QFontMetrics(grid->header()->font()).horizontalAdvance(grid->columnTitle(column)));
    constexpr int kPadding = 20; // cell margins and the sort arrow
    if (grid->columnWidth(column) < needed + kPadding)
        grid->setColumnWidth(column, needed + kPadding);
}

// The lines are closed and linesOf_ cleared first. A row out of range (-1 when there is none)
// therefore leaves an empty line grid and an empty linesOf_.
void TfrmBillList::loadLines(int row)
{
    lines_.close();
    linesOf_.clear();
    if (row >= 0 && row < bills_.rowCount()) {
        try {
            // linesOf_ is set before the open, so it names the bill that was asked for even if the
            // open throws.
            linesOf_ = bills_.row(row)[u"BILLCODE"].toString();
            lines_.setParams({{QStringLiteral("sCode"), linesOf_}});
            lines_.open(dm_.db());
        } catch (const fb::Error& e) {
            ShowError(e.message());
        }
    }
    lineGrid->refresh();
    lineGrid->AutoFitColumns();
}

bool TfrmBillList::hasCurrent() const
{
    const int row = grid->currentRow();
    return row >= 0 && row < bills_.rowCount();
}

QString TfrmBillList::currentCode() const
{
    // The code is trimmed, and post compares it with a trimmed linesOf_, so padding on either side
    // does not cause a mismatch.
    return hasCurrent() ? bills_.row(grid->currentRow())[u"BILLCODE"].toString().trimmed() : QString();
}

bool TfrmBillList::currentConfirmed() const
{
    if (!hasCurrent())
        return false;
    const fb::Value v = bills_.row(grid->currentRow())[u"ISSH"];
    // A NULL ISSH counts as not confirmed.
    return !v.isNull() && v.toBool();
}

// Reloads the current page and puts the cursor back at the same index, clamped to the rows now
// there. For example, row 7 becomes row 6 when only rows 0 to 6 remain. An empty page sets no row,
// and loadLines then clears the lines.
void TfrmBillList::reloadKeepingRow()
{
    const int row = grid->currentRow();
    loadPage();
    if (bills_.rowCount() > 0)
        grid->setCurrentRow(std::clamp(row, 0, bills_.rowCount() - 1));
    loadLines(grid->currentRow());
}

// Runs an entry screen. A database error shows its own message, and any other exception shows
// what(). The list reloads in every case, so it reflects whatever was stored before a failure.
void TfrmBillList::openEntry(const std::function<void()>& open)
{
    try {
        open();
    } catch (const std::exception& e) {
        const auto* db = dynamic_cast<const fb::Error*>(&e);
        ShowError(QStringLiteral("打开窗体失败。") + (db ? db->message() : QString::fromUtf8(e.what())));
    }
    reloadKeepingRow();
}

// The search goes back to the current month by the database's date and to all confirmation states.
// The settlement choice is kept.
void TfrmBillList::RefreshRecord()
{
    // search() shows the wait window.
    searchObj() = TSearchObj::currentMonth(dm_.today());
    rbAll->setChecked(true);
    dtpBegin->setDate(searchObj().FBeginDate);
    dtpEnd->setDate(searchObj().FEndDate);
    search();
}

void TfrmBillList::AddRecord()
{
    const auto* entry = BillScreens::entry(kind_.code);
    // Without an entry screen that can add, nothing happens; applyAvailability has already
    // disabled the button in that case.
    if (!entry || !entry->add)
        return;
    openEntry([&] { entry->add(dm_, this); });
}

void TfrmBillList::EditRecord()
{
    if (!hasCurrent()) {
        ShowWarning(QStringLiteral("当前没有记录。"));
        return;
    }
    // The confirmed state comes from the loaded row and may be out of date; reloading after the
    // screen closes shows the current state.
    if (currentConfirmed()) {
        ShowWarning(QStringLiteral("已审核的单据不能修改，请点击去审后再修改。"));
        return;
    }
    const QString code = currentCode();
    // The code can be empty when a row's BILLCODE is blank or only spaces.
    if (code.isEmpty()) {
        ShowWarning(QStringLiteral("请选择一张单据后点修改。"));
        return;
    }
    const auto* entry = BillScreens::entry(kind_.code);
    if (entry && entry->edit)
        openEntry([&] { entry->edit(dm_, this, code); });
}

void TfrmBillList::ViewRecord()
{
    if (!hasCurrent()) {
        ShowWarning(QStringLiteral("当前没有记录。"));
        return;
    }
    // Viewing and copying are allowed for confirmed bills; only editing and deleting check the
    // state.
    const QString code = currentCode();
    if (code.isEmpty()) {
        ShowWarning(kind_.viewEmptyText);
        return;
    }
    const auto* entry = BillScreens::entry(kind_.code);
    if (entry && entry->view)
        openEntry([&] { entry->view(dm_, this, code); });
}

void TfrmBillList::N11Click()
{
    if (!hasCurrent()) {
        ShowWarning(QStringLiteral("当前没有记录。"));
        return;
    }
    const QString code = currentCode();
    if (code.isEmpty()) {
        ShowWarning(QStringLiteral("请选择一张单据后再操作。"));
        return;
    }
    const auto* entry = BillScreens::entry(kind_.code);
    if (entry && entry->copy)
        openEntry([&] { entry->copy(dm_, this, code); });
}

void TfrmBillList::DelRecord()
{
    if (!hasCurrent()) {
        ShowWarning(QStringLiteral("当前没有记录。"));
        return;
    }
    // This first check uses the loaded row. The store's Confirmed result catches a bill confirmed
    // after the list was loaded.
    if (currentConfirmed()) {
        ShowWarning(QStringLiteral("单据已审核不能删除，请点击去审后再删除。"));
        return;
    }
    if (!AskYesNo(kind_.deleteQuestion))
        return;
    const QString code = currentCode();
    try {
        // Another workstation may have confirmed it since the list was loaded.
        const bool confirmed =
            trades() ? TradeBillStore::remove(dm_.db(), code) == TradeBillStore::Removal::Confirmed
                     : StockBillStore::remove(dm_.db(), kind_, code) == StockBillStore::Removal::Confirmed;
        if (confirmed) {
            ShowWarning(QStringLiteral("单据已审核不能删除，请点击去审后再删除。"));
            reloadKeepingRow();
            return;
        }
    } catch (const fb::Error& e) {
        ShowError(QStringLiteral("单据删除失败。错误信息：") + e.message());
        return;
    }
    reloadKeepingRow();
}

void TfrmBillList::PrintRecord()
{
    if (!hasCurrent()) {
        ShowWarning(QStringLiteral("没有数据可打印。"));
        return;
    }
    // With no print screen registered, the command does nothing.
    if (const auto& print = ScreenRegistry::printBill())
        print(dm_, this, kind_.code, currentCode());
}

void TfrmBillList::ConfirRecord()
{
    post(true);
}

void TfrmBillList::CancelRecord()
{
    post(false);
}

// The guards run in order: there is a row; the bill is not already in the wanted state (checked
// without touching the database); the shown lines belong to the current row; the bill has at least
// one line.
void TfrmBillList::post(bool confirm)
{
    if (!hasCurrent()) {
        ShowInfo(QStringLiteral("当前没有单据。"));
        return;
    }
    if (currentConfirmed() == confirm) {
        ShowWarning(StockPosting::outcomeText(StockPosting::Outcome::AlreadyInState, confirm, StockPosting::Place::List,
                                              kind_));
        return;
    }
    const QString code = currentCode();
    // linesOf_ names the bill whose lines were last loaded. If the lines are not those of the
    // current row, nothing is posted.
    if (linesOf_.trimmed() != code) {
        ShowInfo(QStringLiteral("请点击需要操作的数据行。"));
        return;
    }
    if (lines_.isEmpty()) {
        ShowInfo(StockPosting::outcomeText(StockPosting::Outcome::NoLines, confirm, StockPosting::Place::List, kind_));
        return;
    }
    // A backend posting shows its own messages; the list only reloads afterwards.
    if (backend_.post) {
        backend_.post(dm_, confirm, code);
        reloadKeepingRow();
        return;
    }
    // The operator's name is passed to the posting, for both confirming and reversing.
    const QString who = appContext().op.name;
    using TradeBillPosting::Outcome;
    Outcome outcome;
    // Trade bills confirm or reverse through TradeBillPosting, and stock bills confirm or cancel
    // through StockBillPosting; both report a TradeBillPosting::Outcome.
    try {
        if (trades())
            outcome = confirm ? TradeBillPosting::confirm(dm_.db(), code, who, TradeBillPosting::Source::List)
                              : TradeBillPosting::reverse(dm_.db(), code, who);
        else
            outcome = confirm ? StockBillPosting::confirm(dm_.db(), kind_, code, who)
                              : StockBillPosting::cancel(dm_.db(), kind_, code, who);
    } catch (const StockPosting::CountMismatch& e) {
        // The failed step, insert or update, together with the direction chooses which of four
        // messages is shown. Like the other failures, it returns without reloading.
        const bool insert = e.step == StockPosting::CountMismatch::Step::Insert;
        ShowError(confirm ? (insert ? QStringLiteral("插入审核失败") : QStringLiteral("更新审核失败"))
                          : (insert ? QStringLiteral("插入去审核失败") : QStringLiteral("更新去审核失败")));
        return;
    } catch (const DecimalError& e) {
        ShowError(QStringLiteral("处理失败：") + e.message());
        return;
    } catch (const fb::Error& e) {
        ShowError((confirm ? QStringLiteral("单据审核失败。") : QStringLiteral("单据去审核失败。")) + e.message());
        return;
    }
    const QString text = StockPosting::outcomeText(outcome, confirm, StockPosting::Place::List, kind_);
    switch (outcome) {
    case Outcome::Done: ShowInfo(confirm ? QStringLiteral("审核成功") : QStringLiteral("去审核成功")); break;
    // Another workstation changed it since the list was loaded.
    case Outcome::AlreadyInState:
    case Outcome::Changed: ShowWarning(text); break;
    case Outcome::NoLines: ShowInfo(text); break;
    // A settled bill reports its text and returns without reloading; every other outcome reloads
    // so the row shows its current state.
    case Outcome::Settled: ShowInfo(text); return;
    }
    reloadKeepingRow();
}
