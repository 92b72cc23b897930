/*
 * Shows stock rows filtered by warehouse, goods class tree and a field search, with menu commands
 * that change stock rows directly. Every query goes through load, which opens
 * StockView::query(filter) into data_ and keeps the filter in filter_ only when opening succeeds.
 * The batch commands, recompute and the summary tip rebuild their selection from filter_ through
 * StockView::condition, so they act on the last successful query and not on what the filter bar
 * now shows. StockRowDelegate asks rowColour for each painted cell. The maintenance commands never
 * reload the grid; their messages ask the user to press refresh instead.
 */
#include "reports/stock/Unit_ViewStock.h"

#include "common/UiHost.h"
#include "data/AppContext.h"
#include "data/UnitDm.h"
#include "data/fb/Error.h"
#include "data/fb/Statement.h"
#include "framework/ClassTreeWidget.h"
#include "framework/DataGrid.h"
#include "framework/DataGridModel.h"
#include "framework/DmScreens.h"
#include "framework/FormWidgets.h"
#include "reports/print/PrintReports.h"
#include "reports/stock/StockCheck.h"
#include "reports/stock/StockMaintenance.h"
#include "reports/stock/Unit_ShowStockWarning.h"

#include <QCheckBox>
#include <QCursor>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTreeWidget>

namespace {

// More rows than this are worth a question before they are recomputed.
constexpr qint64 kRecomputeQuestionRows = 500;

// Colours each cell's text with the colour the screen picks for that cell's data-set row.
class StockRowDelegate : public QStyledItemDelegate {
public:
    StockRowDelegate(TDataGrid* grid, const TfrmViewStock* screen)
        : QStyledItemDelegate(grid), grid_(grid), screen_(screen)
    {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // rowAt maps the view row to a data-set row; a negative result leaves the default text
        // colour.
        const int row = grid_->rowAt(index.row());
        if (row >= 0)
            option->palette.setColor(QPalette::Text, screen_->rowColour(row));
    }

private:
    TDataGrid* grid_;
    const TfrmViewStock* screen_;
};

// Builds a coloured caption for the colour key in the filter bar; the colour text goes into the
// style sheet unchanged.
QLabel* legend(const QString& text, const QString& colour, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setStyleSheet(QStringLiteral("QLabel { color: %1; }").arg(colour));
    return l;
}

} // namespace

TfrmViewStock::TfrmViewStock(Tdm& dm, QWidget* parent) : TfrmBaseQueryNotLeftManager(dm, parent)
{
    setObjectName(QStringLiteral("frmViewStock"));
    setWindowTitle(QStringLiteral("库存查看"));
    btnView->hide();

    // "更多": the stock maintenance commands after the column commands.
    QMenu* more = btnMore->menu();
    more->addSeparator();
    // Adds an action that calls the given member of this screen and gives the action the given
    // object name.
    const auto command = [&](QMenu* menu, const QString& text, const char* name, void (TfrmViewStock::*run)()) {
        QAction* a = menu->addAction(text, this, run);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    command(more, QStringLiteral("自定义设置当前库存成本"), "N1", &TfrmViewStock::customCost);
    command(more, QStringLiteral("设置当前库存成本为预设进价"), "N2", &TfrmViewStock::presetCost);
    command(more, QStringLiteral("设置当前成本为最后一次采购价"), "N3", &TfrmViewStock::lastPurchaseCost);
    QMenu* batch = more->addMenu(QStringLiteral("批量设置库存成本"));
    batch->menuAction()->setObjectName(QStringLiteral("N4"));
    command(batch, QStringLiteral("设置为预设入库价"), "N5", &TfrmViewStock::batchPresetCost);
    command(batch, QStringLiteral("设置为最后一次采购价"), "N6", &TfrmViewStock::batchLastPurchaseCost);
    more->addSeparator();
    command(more, QStringLiteral("重新计算当前库存数量"), "N7", &TfrmViewStock::recompute);
    command(more, QStringLiteral("删除选中的库存记录"), "N8", &TfrmViewStock::removeRow);
    command(more, QStringLiteral("库存核对"), "N9", &TfrmViewStock::checkStock);

    btnWarn = makeButton(QStringLiteral("库存提醒"), "btnWarn", this);
    auto* warn = new QMenu(btnWarn);
    command(warn, QStringLiteral("库存汇总提醒"), "N10", &TfrmViewStock::summaryTip);
    command(warn, QStringLiteral("库存明细提醒"), "N11", &TfrmViewStock::detailTip);
    btnWarn->setMenu(warn);
    // The warning button is placed just before the exit button in the toolbar.
    toolbar()->insertWidget(toolbar()->indexOf(btnExit), btnWarn);

    // The filter bar.
    auto* bar = new QHBoxLayout;
    // Places a caption and its widget side by side in the filter bar, making the caption the
    // widget's buddy and the widget's accessible name.
    const auto captioned = [&](const QString& caption, QWidget* w) {
        auto* label = new QLabel(caption, this);
        label->setBuddy(w);
        w->setAccessibleName(caption);
        bar->addWidget(label);
        bar->addWidget(w);
    };
    cbbStock = new DropDownCombo(this);
    cbbStock->setObjectName(QStringLiteral("cbbStock"));
    cbbStock->setMinimumWidth(120);
    // The warehouse list is reloaded each time the drop-down opens, so warehouses added meanwhile
    // appear without reopening the screen.
    cbbStock->onDropDown = [this] {
        fillWarehouses();
        return true;
    };
    captioned(QStringLiteral("按仓库查"), cbbStock);
    cbbField = new QComboBox(this);
    cbbField->setObjectName(QStringLiteral("cbbField"));
    // There is one entry per search field, in searchFields order, because searchClicked passes the
    // combo index as the field. A stored caption for the goods table field that is not blank
    // replaces the default caption.
    for (const StockView::SearchField& f : StockView::searchFields()) {
        QString caption = f.defaultCaption;
        if (!f.captionField.isEmpty())
            if (const auto custom = dm_.captions().first(
                    QStringLiteral("FTABLENAME='ZLSPINFO' AND FFIELDNAME='%1'").arg(f.captionField)))
                if (!custom->trimmed().isEmpty())
                    caption = custom->trimmed();
        cbbField->addItem(caption);
    }
    captioned(QStringLiteral("查询字段"), cbbField);
    edtValue = new QLineEdit(this);
    edtValue->setObjectName(QStringLiteral("edtValue"));
    captioned(QStringLiteral("查询内容"), edtValue);
    chkExact = new QCheckBox(QStringLiteral("精确查询"), this);
    chkExact->setObjectName(QStringLiteral("chkExact"));
    bar->addWidget(chkExact);
    btnSearch = makeButton(QStringLiteral("查询(&S)"), "btnSearch", this);
    bar->addWidget(btnSearch);
    bar->addSpacing(16);
    bar->addWidget(legend(QStringLiteral("正常"), QStringLiteral("black"), this));
    bar->addWidget(legend(QStringLiteral("停用"), QStringLiteral("grey"), this));
    edtQty = new QLineEdit(this);
    edtQty->setObjectName(QStringLiteral("edtQty"));
    edtQty->setMaximumWidth(60);
    auto* below = legend(QStringLiteral("数量小于"), QStringLiteral("red"), this);
    below->setBuddy(edtQty);
    edtQty->setAccessibleName(QStringLiteral("数量小于"));
    bar->addWidget(below);
    bar->addWidget(edtQty);
    bar->addStretch();

    // The class tree beside the grid, the filter bar above both.
    tvSpClass = new TClassTree(this);
    tvSpClass->setObjectName(QStringLiteral("tvSpClass"));
    tvSpClass->setMaximumWidth(200);
    tvSpClass->load(dm_, QStringLiteral("ZlSpClass"));
    // The grid is taken out of the base layout and put back beside the class tree, under the
    // filter bar.
    content()->removeWidget(grid);
    auto* body = new QHBoxLayout;
    body->addWidget(tvSpClass);
    body->addWidget(grid, 1);
    content()->addLayout(bar);
    content()->addLayout(body, 1);

    // The tip of "库存汇总提醒", shown where the mouse is.
    pnlTip = new QFrame(this);
    pnlTip->setObjectName(QStringLiteral("pnlTip"));
    pnlTip->setFrameShape(QFrame::Box);
    pnlTip->setAutoFillBackground(true);
    pnlTip->setStyleSheet(QStringLiteral("QFrame#pnlTip { background: #fffbe6; }"));
    auto* tip = new QGridLayout(pnlTip);
    auto* title = new QLabel(QStringLiteral("当前库存信息提醒"), pnlTip);
    title->setStyleSheet(QStringLiteral("QLabel { font-weight: bold; }"));
    auto* close = makeButton(QStringLiteral("X"), "btnTipClose", pnlTip);
    close->setAccessibleName(QStringLiteral("关闭"));
    close->setMaximumWidth(28);
    connect(close, &QPushButton::clicked, pnlTip, &QWidget::hide);
    tip->addWidget(title, 0, 0, 1, 2);
    tip->addWidget(close, 0, 2);
    lblNegative = new QLabel(pnlTip);
    lblAbove = new QLabel(pnlTip);
    lblBelow = new QLabel(pnlTip);
    // Each tip line holds a description, the label that summaryTip fills with a count, and advice;
    // the lines start at grid row 1, under the title and close button.
    const struct {
        const char16_t* what;
        QLabel* count;
        const char16_t* advice;
    } lines[] = {{u"库存数量小于0的记录", lblNegative, u"请及时补货入库"},
                 {u"库存数量超出库存上限的记录", lblAbove, u"请及时出库避免积压"},
                 {u"库存数量低于库存下限的记录", lblBelow, u"请及时补货入库"}};
    int r = 1;
    for (const auto& l : lines) {
        tip->addWidget(new QLabel(QString::fromUtf16(l.what), pnlTip), r, 0);
        l.count->setStyleSheet(QStringLiteral("QLabel { color: red; }"));
        tip->addWidget(l.count, r, 1);
        tip->addWidget(new QLabel(QString::fromUtf16(l.advice), pnlTip), r, 2);
        ++r;
    }
    // The panel is sized now and stays hidden until summaryTip fills it and places it.
    pnlTip->adjustSize();
    pnlTip->hide();

    grid->setColumns({
        {QStringLiteral("IMCODE"), QStringLiteral("拼音简码"), 80},
        {QStringLiteral("CKNAME"), QStringLiteral("仓库名称"), 100},
        {QStringLiteral("SPCOLOR"), QStringLiteral("商品颜色"), 70},
        {QStringLiteral("SPPINPAI"), QStringLiteral("品牌名称"), 80},
        {QStringLiteral("SPLOW"), QStringLiteral("库存下限"), 70, true, GridFormat::Count},
        {QStringLiteral("SPHI"), QStringLiteral("库存上限"), 70, true, GridFormat::Count},
        {QStringLiteral("SPSN"), QStringLiteral("条形码"), 110},
        {QStringLiteral("SPCODE"), QStringLiteral("商品编码"), 90},
        {QStringLiteral("SPNAME"), QStringLiteral("商品名称"), 150},
        {QStringLiteral("SPKG"), QStringLiteral("规格型号"), 90},
        {QStringLiteral("SPDW"), QStringLiteral("计量单位"), 60},
        {QStringLiteral("SPQTY"), QStringLiteral("库存数量"), 80, true, GridFormat::Count, true},
        {QStringLiteral("SPPRICE"), QStringLiteral("平均成本"), 80, true, GridFormat::Price},
        {QStringLiteral("SPMONEY"), QStringLiteral("库存金额"), 100, true, GridFormat::Money, true},
        {QStringLiteral("SPSTATE"), QStringLiteral("使用状态"), 60},
        {QStringLiteral("SPNOTE"), QStringLiteral("备注说明"), 150},
    });
    grid->setFooterVisible(true);
    // What the stock is worth matters most: on a narrow screen the grid
    // scrolls to it rather than leaving it past the right edge.
    grid->setKeyColumns({QStringLiteral("SPQTY"), QStringLiteral("SPPRICE"), QStringLiteral("SPMONEY")});
    // SPSTATE is shown as text: a true value reads as the normal-state text and false as the
    // out-of-use text.
    grid->model()->setBoolTexts(QStringLiteral("SPSTATE"), QStringLiteral("正常"), QStringLiteral("停用"));
    GetFieldInfo(dm_, *grid, QStringLiteral("FTABLENAME='ZLSPINFO'"));
    GetFieldInfo(dm_, *grid, QStringLiteral("FTABLENAME='ZLCKINFO' AND FFIELDNAME='CKNAME'"));
    // A single delegate serves the whole view, so every column takes its text colour from
    // rowColour.
    grid->view()->setItemDelegate(new StockRowDelegate(grid, this));
    setDataSet(&data_);

    connect(btnSearch, &QPushButton::clicked, this, &TfrmViewStock::searchClicked);
    connect(edtValue, &QLineEdit::returnPressed, this, &TfrmViewStock::searchClicked);
    connect(cbbStock, &QComboBox::activated, this, &TfrmViewStock::warehouseChanged);
    connect(tvSpClass, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item) { classChanged(item); });
    // The grid is repainted as the figure is typed.
    connect(edtQty, &QLineEdit::textChanged, grid->view()->viewport(), qOverload<>(&QWidget::update));

    // The combo is filled before the first load, and the first load uses only the settings filter,
    // with no warehouse, class or search.
    fillWarehouses();
    RefreshRecord();
    GetDBGridCol(dm_, objectName(), *grid);
    ModuleIfTrue(dm_, QStringLiteral("mmViewStock"), this);
}

// The chosen text is kept across the reload. If that warehouse is gone, findText gives -1 and the
// combo is left with no selection. On a database error the warning is shown, and any names read
// before the error stay in the list.
void TfrmViewStock::fillWarehouses()
{
    const QString chosen = cbbStock->currentText();
    cbbStock->clear();
    try {
        fb::Transaction tr(dm_.db(), fb::TransactionOptions().setAccess(fb::Access::ReadOnly));
        for (const fb::Row& r : fb::query(tr, QStringLiteral("SELECT CKNAME FROM ZLCKINFO")))
            cbbStock->addItem(r[0].toString().trimmed());
        tr.commit();
    } catch (const fb::Error& e) {
        ShowWarning(QStringLiteral("异常信息：") + e.message());
    }
    cbbStock->setCurrentIndex(cbbStock->findText(chosen));
}

// Two system settings shape every query: iShowZero equal to 1 sets hideZero, and spState equal to
// 1 sets hideInactive; any other value leaves them off.
StockView::Filter TfrmViewStock::baseFilter() const
{
    const SysSettings& s = appContext().settings;
    StockView::Filter f;
    f.hideZero = s.iShowZero == 1;
    f.hideInactive = s.spState == 1;
    return f;
}

// filter_ is replaced only when openReport returns true. After a failure the warning is shown, and
// the commands keep using the previous filter.
void TfrmViewStock::load(StockView::Filter filter)
{
    if (openReport(data_, StockView::query(filter), QStringLiteral("正在载入库存数据..."),
                   [](const QString& message) { ShowWarning(QStringLiteral("异常信息：") + message); }))
        filter_ = std::move(filter);
}

void TfrmViewStock::RefreshRecord()
{
    load(baseFilter());
}

// Choosing a warehouse drops any class or search selection, because the filter starts again from
// the settings.
void TfrmViewStock::warehouseChanged()
{
    StockView::Filter f = baseFilter();
    f.warehouse = cbbStock->currentText().trimmed();
    load(std::move(f));
}

// Class and warehouse are combined, but the text search is dropped. A null item, as when the tree
// loses its current item, loads nothing.
void TfrmViewStock::classChanged(QTreeWidgetItem* item)
{
    if (!item)
        return;
    StockView::Filter f = baseFilter();
    // The tree gives a comma-separated id list. For example, "3, 7," gives ids 3 and 7, because
    // empty parts are skipped and each part is trimmed. A part that is not a number becomes 0.
    for (const QString& id : tvSpClass->idList(item).split(QLatin1Char(','), Qt::SkipEmptyParts))
        f.classIds.push_back(id.trimmed().toInt());
    f.warehouse = cbbStock->currentText().trimmed();
    load(std::move(f));
}

// The search is combined with the warehouse but not with the class. The field is the combo index,
// which follows searchFields order.
void TfrmViewStock::searchClicked()
{
    StockView::Filter f = baseFilter();
    f.searchField = cbbField->currentIndex();
    f.searchText = edtValue->text();
    f.exact = chkExact->isChecked();
    f.warehouse = cbbStock->currentText().trimmed();
    load(std::move(f));
}

void TfrmViewStock::PrintRecord()
{
    PrintReports::ShowReport(dm_, this, TBillType::btViewStock, reportDataFromDataSets(nullptr, -1, &data_));
}

// Out of use wins over low quantity, so a stopped item is grey even below the figure. The figure
// is parsed on each call, and blank or non-numeric text sets no limit, so no row is red. For
// example, with 10, an in-use row holding 9.5 is red and one holding exactly 10 is black, because
// the test is strictly less than.
QColor TfrmViewStock::rowColour(int row) const
{
    if (row < 0 || row >= data_.rowCount())
        return Qt::black;
    const fb::Row& r = data_.row(row);
    if (!r[u"SPSTATE"].toBool())
        return Qt::gray;
    const auto limit = Decimal::tryParse(edtQty->text());
    if (limit && r[u"SPQTY"].toDecimal() < *limit)
        return Qt::red;
    return Qt::black;
}

// When the grid's current row falls outside data_, as with no selection or an empty result, the
// given warning is shown, false is returned, and warehouse and code are left untouched.
bool TfrmViewStock::currentRow(QString& warehouse, QString& code, const QString& warning)
{
    const int row = grid->currentRow();
    if (row < 0 || row >= data_.rowCount()) {
        ShowWarning(warning, kWarningTitle);
        return false;
    }
    warehouse = data_.row(row)[u"CKNAME"].toString();
    code = data_.row(row)[u"SPCODE"].toString();
    return true;
}

// Cancelling or giving a blank answer returns silently; only text that Decimal::tryParse rejects
// gets a message.
void TfrmViewStock::customCost()
{
    QString warehouse, code;
    if (!currentRow(warehouse, code, QStringLiteral("没有库存数据。")))
        return;
    const auto answer = uiHost().askText(QStringLiteral("请输入成本"), QStringLiteral("请输入成本价"));
    if (!answer || answer->trimmed().isEmpty())
        return;
    const auto price = Decimal::tryParse(*answer);
    if (!price) {
        ShowInfo(QStringLiteral("请输入合法数字。"));
        return;
    }
    if (!AskYesNo(QStringLiteral("确定要设置当前的库存成本吗？")))
        return;
    // Stored as the price format shows it.
    const Decimal shown = price->roundedHalfAway(Decimal::decimalsOf(appContext().settings.priceSet));
    // The rounded value is the one stored. For example, with two price decimals, 3.145 becomes
    // 3.15 and -3.145 becomes -3.15.
    try {
        StockMaintenance::setCost(dm_.db(), warehouse, code, shown);
        ShowInfo(QStringLiteral("商品编码： ") + code + QStringLiteral(" 的平均成本价修改成功，点刷新按钮获取最新数据。"));
    } catch (const fb::Error& e) {
        ShowWarning(QStringLiteral("修改成本失败。") + e.message());
    }
}

void TfrmViewStock::presetCost()
{
    QString warehouse, code;
    if (!currentRow(warehouse, code, QStringLiteral("没有库存数据。")))
        return;
    if (!AskYesNo(QStringLiteral("是否设置当前选中的库存成本价为商品资料中的预设入库价？")))
        return;
    try {
        StockMaintenance::setCostToPreset(dm_.db(), warehouse, code);
        ShowInfo(QStringLiteral("商品编码： ") + code + QStringLiteral(" 的商品成本价修改成功，点刷新按钮获取最新数据。"));
    } catch (const fb::Error& e) {
        ShowWarning(QStringLiteral("修改成本失败。") + e.message());
    }
}

// A false return means no purchase record was found; this is reported as information, not as an
// error.
void TfrmViewStock::lastPurchaseCost()
{
    QString warehouse, code;
    if (!currentRow(warehouse, code, QStringLiteral("没有库存数据。")))
        return;
    if (!AskYesNo(QStringLiteral("确定要设置当前库存成本为最后一次采购价吗？")))
        return;
    try {
        if (StockMaintenance::setCostToLastPurchase(dm_.db(), warehouse, code))
            ShowInfo(QStringLiteral("当前库存成本价已更新为最后一次采购价。点刷新按钮获取最新数据。"));
        else
            ShowInfo(QStringLiteral("没有采购进货记录"));
    } catch (const fb::Error& e) {
        ShowWarning(QStringLiteral("修改成本失败。") + e.message());
    }
}

// A current row is required before the question is asked, but the update covers every row that
// filter_ selects, not only that row or the visible page.
void TfrmViewStock::batchPresetCost()
{
    QString warehouse, code;
    if (!currentRow(warehouse, code, QStringLiteral("没有库存数据。")))
        return;
    if (!AskYesNo(QStringLiteral("是否批量设置库存成本价为商品资料中的预设进价？")))
        return;
    try {
        StockMaintenance::setCostsToPreset(dm_.db(), StockView::condition(filter_));
        ShowInfo(QStringLiteral("成本价修改成功，点刷新按钮获取最新数据。"));
    } catch (const fb::Error& e) {
        ShowWarning(QStringLiteral("修改成本失败。") + e.message());
    }
}

// As with batchPresetCost, the update covers every row that filter_ selects.
void TfrmViewStock::batchLastPurchaseCost()
{
    QString warehouse, code;
    if (!currentRow(warehouse, code, QStringLiteral("没有库存数据。")))
        return;
    if (!AskYesNo(QStringLiteral("确定要批量修改成本价为最后一次采购价吗？")))
        return;
    try {
        StockMaintenance::setCostsToLastPurchase(dm_.db(), StockView::condition(filter_));
        ShowInfo(QStringLiteral("批量修改成本价成功。点击刷新按钮获取最新数据"));
    } catch (const fb::Error& e) {
        ShowWarning(QStringLiteral("修改成本失败。") + e.message());
    }
}

// Counts the rows that the last successful filter selects; an empty grid gives zero without
// querying. More than 500 rows prompts a question first, so 501 rows are asked about and 500 go
// straight on. The wait window sits in its own block, so it closes before the result message
// appears.
void TfrmViewStock::recompute()
{
    const StockMaintenance::Selection selection = StockView::condition(filter_);
    try {
        const qint64 rows = data_.isEmpty() ? 0 : StockMaintenance::count(dm_.db(), selection);
        if (rows == 0) {
            ShowInfo(QStringLiteral("当前没有数据。"));
            return;
        }
        if (rows > kRecomputeQuestionRows
            && !AskYesNo(QStringLiteral("当前计算记录大于500条，建议按分类或查询出所需的记录执行计算，"
                                        "是否继续计算当前的库存记录？")))
            return;
        qint64 done = 0;
        {
            WaitWindow wait(QStringLiteral("正在计算库存，请稍后..."));
            done = StockMaintenance::recompute(dm_.db(), selection);
        }
        ShowInfo(QStringLiteral("已完成") + QString::number(done)
                 + QStringLiteral("条库存记录的计算，请点击刷新按钮查看数据"));
    } catch (const fb::Error& e) {
        ShowWarning(QStringLiteral("计算库存失败。") + e.message());
    }
}

// References are checked before the question, so a row that cannot be removed never reaches the
// confirmation.
void TfrmViewStock::removeRow()
{
    QString warehouse, code;
    if (!currentRow(warehouse, code, QStringLiteral("当前没有库存记录可操作。")))
        return;
    const QString refused = QStringLiteral("已有单据在引用了此件商品，不能删除。");
    try {
        if (StockMaintenance::referenced(dm_.db(), warehouse, code)) {
            ShowInfo(refused);
            return;
        }
        if (!AskYesNo(QStringLiteral("确定要删除此库存记录？删除后不能恢复。")))
            return;
        // Judged again under a lock: a bill may have come meanwhile.
        if (StockMaintenance::remove(dm_.db(), warehouse, code) == StockMaintenance::Removal::Referenced) {
            ShowInfo(refused);
            return;
        }
        ShowInfo(QStringLiteral("此库存记录已删除，请点击刷新按钮查看最新库存状况。"));
    } catch (const fb::Error& e) {
        ShowWarning(QStringLiteral("删除库存记录失败。") + e.message());
    }
}

// The check takes no filter, so it compares stock rows with the confirmed bills' totals for all
// stock, whatever the grid shows. The wait window is scoped to the computation, so it closes
// before any message appears.
void TfrmViewStock::checkStock()
{
    try {
        std::vector<StockCheck::Difference> found;
        {
            WaitWindow wait(QStringLiteral("正在核对库存，请稍后..."));
            found = StockCheck::differences(dm_.db());
        }
        if (found.empty()) {
            ShowInfo(QStringLiteral("库存核对完成：所有库存记录与已审核单据的出入库合计相符。"));
            return;
        }
        QStringList lines;
        for (const StockCheck::Difference& d : found)
            lines << StockCheck::describe(d);
        ShowWarning(QStringLiteral("库存核对发现%1条库存记录与已审核单据的出入库合计不符，"
                                   "可以用“重新计算当前库存数量”更正：\n")
                        .arg(found.size())
                    + lines.join(QLatin1Char('\n')));
    } catch (const fb::Error& e) {
        ShowWarning(QStringLiteral("库存核对失败。") + e.message());
    }
}

// The counts come from the database for filter_, not from the grid. The tip is refused when the
// counted rows or the grid are empty.
void TfrmViewStock::summaryTip()
{
    StockView::Alerts a;
    try {
        a = StockView::alerts(dm_.db(), StockView::condition(filter_));
    } catch (const fb::Error& e) {
        ShowWarning(QStringLiteral("异常信息：") + e.message());
        return;
    }
    if (a.rows == 0 || data_.isEmpty()) {
        ShowInfo(QStringLiteral("当前表格中没有库存记录。"));
        return;
    }
    lblNegative->setText(QString::number(a.negative) + QStringLiteral(" 条"));
    lblAbove->setText(QString::number(a.aboveUpper) + QStringLiteral(" 条"));
    lblBelow->setText(QString::number(a.belowLower) + QStringLiteral(" 条"));
    pnlTip->adjustSize();
    // The panel is placed at the mouse but kept inside the screen. For example, a 300-wide tip on
    // an 800-wide screen with the mouse at x 700 moves to x 500. If the tip is wider than the
    // screen, max keeps the upper bound at 0, so the tip sits at the left edge.
    QPoint at = mapFromGlobal(QCursor::pos());
    at.setX(std::clamp(at.x(), 0, std::max(0, width() - pnlTip->width())));
    at.setY(std::clamp(at.y(), 0, std::max(0, height() - pnlTip->height())));
    pnlTip->move(at);
    pnlTip->raise();
    pnlTip->show();
}

// Runs the data module's warning query first, then shows the book with what it found. A query
// error stops before the book opens.
void TfrmViewStock::detailTip()
{
    try {
        dm_.IfShowStockWarning();
    } catch (const fb::Error& e) {
        ShowWarning(QStringLiteral("异常信息：") + e.message());
        return;
    }
    showStockWarning(dm_, this);
}
