/*
 * Builds the master-list screen shared by the pickers and the goods picker on it. The screen joins
 * a class tree, a key box that shows a grey hint while empty, a paged grid and its buttons; a
 * concrete picker supplies the statement, the key and class conditions and the add action. Both
 * the tree and the key go through RefreshRecord, which keeps one condition in where_, returns to
 * the first page and loads it; paging reuses that condition. Return, Enter and Down are caught on
 * the key box and the grid view through the event filter. The goods picker allows several rows,
 * sets which price and stock columns show from the bill kind in prepare, and turns the selected
 * rows into goods after the modal screen.
 */
#include "framework/Unit_SelectSp.h"

#include "framework/DmScreens.h"
#include "framework/FormWidgets.h"

#include "common/BillKinds.h"
#include "common/BillQueries.h"
#include "common/Common.h"
#include "common/UiHost.h"
#include "data/UnitDm.h"
#include "data/fb/Error.h"
#include "framework/ClassTreeWidget.h"
#include "framework/DataGrid.h"
#include "framework/PickerRegistry.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QString kLoading = QStringLiteral("正在载入数据，请稍后......");

// What the picker shows of a goods item; class ids, the spare fields and the
// bookkeeping columns stay out of sight.
std::vector<GridColumn> goodsColumns()
{
    // Every goods column gets width 100 and the same fixed settings, only the format differs.
    auto col = [](const char* field, const char* title, GridFormat format = GridFormat::Auto) {
        return GridColumn{QString::fromLatin1(field), QString::fromUtf8(title), 100, true, format, false};
    };
    return {col("SPCODE", "商品编码"),
            col("SPNAME", "商品名称"),
            col("SPKG", "规格型号"),
            col("SPDW", "计量单位"),
            col("SPPINPAI", "品牌名称"),
            col("SPCOLOR", "商品颜色"),
            col("SPSN", "条形码"),
            col("SPQTY", "库存数量", GridFormat::Count),
            col("SPINPRICE", "预设入库价", GridFormat::Price),
            col("SPOUTPRICE", "预设出库价", GridFormat::Price),
            col("SPPRICE", "成本均价", GridFormat::Price),
            col("IMCODE", "拼音简码"),
            col("SPNOTE", "备注说明")};
}

// Whether the operator may open a screen of the main menu: the administrator
// always, others by their row for it; a screen without a row stays open to
// everybody, as its menu item does.
bool mayOpenScreen(const Tdm& dm, const QString& module)
{
    // The first rights row of a form whose module name matches, case ignored, decides: canPop 1
    // allows, any other value forbids.
    if (dm.isAdministrator())
        return true;
    for (const Tdm::RightRow& r : dm.rights())
        if (r.ifForm == 1 && r.moduleEnName.compare(module, Qt::CaseInsensitive) == 0)
            return r.canPop == 1;
    // A module without a matching form row stays open.
    return true;
}

} // namespace

// ================================================================ shared base

TfrmSelectMasterBase::TfrmSelectMasterBase(Tdm& dm, const Setup& setup, QWidget* parent)
    : TfrmBase(parent), dm_(dm), setup_(setup), hint_(setup.hint)
{
    setObjectName(setup.objectName);
    setWindowTitle(setup.caption);
    resize(900, 560);

    tvClass = new TClassTree(this);
    edtKey = new QLineEdit(this);
    edtKey->setObjectName(QStringLiteral("edtKey"));
    edtKey->setAccessibleName(QStringLiteral("关键字"));
    // Focus and key events of the key box reach eventFilter through this.
    edtKey->installEventFilter(this);
    // The box starts empty, so this shows the grey hint.
    keyFocusOut();

    grid = new TDataGrid(this);
    grid->setObjectName(QStringLiteral("dbgrdSelect"));
    grid->setCaption(setup.caption);
    grid->setDataSet(&data_);
    // Key presses go to the grid's view, not to the grid widget, so the filter sits on the view.
    grid->view()->installEventFilter(this);

    btnSelect = makeButton(QStringLiteral("选择"), "btnSelect", this);
    btnAdd = makeButton(QStringLiteral("新增"), "btnAdd", this);
    btnPrior = makeButton(QStringLiteral("<<上一页"), "btnPrior", this);
    btnNext = makeButton(QStringLiteral("下一页>>"), "btnNext", this);
    btnPageSize = makeButton(QStringLiteral("修改每页行数"), "btnPageSize", this);
    btnClose = makeButton(QStringLiteral("关闭"), "btnClose", this);
    lblPageSize = new QLabel(this);
    lblPageSize->setObjectName(QStringLiteral("lblPageSize"));
    lblPage = new QLabel(this);
    lblPage->setObjectName(QStringLiteral("lblPage"));
    lblCount = new QLabel(this);
    lblCount->setObjectName(QStringLiteral("lblCount"));

    auto* keyRow = new QHBoxLayout;
    keyRow->addWidget(edtKey, 1);
    keyRow->addWidget(btnAdd);
    keyRow->addWidget(btnSelect);
    keyRow->addWidget(btnClose);
    // Kept so the goods picker can put its own buttons in this row.
    auto* pageRow = pageRow_ = new QHBoxLayout;
    pageRow->addWidget(btnPrior);
    pageRow->addWidget(btnNext);
    pageRow->addWidget(btnPageSize);
    pageRow->addWidget(lblPageSize);
    pageRow->addWidget(lblPage);
    pageRow->addWidget(lblCount);
    pageRow->addStretch(1);
    auto* right = new QWidget(this);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addLayout(keyRow);
    rightLayout->addWidget(grid, 1);
    rightLayout->addLayout(pageRow);
    auto* split = new QSplitter(this);
    split->addWidget(tvClass);
    split->addWidget(right);
    split->setStretchFactor(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(split);

    connect(btnSelect, &QPushButton::clicked, this, [this] { selectClicked(); });
    connect(btnAdd, &QPushButton::clicked, this, [this] { addClicked(); });
    connect(btnPrior, &QPushButton::clicked, this, [this] { priorPage(); });
    connect(btnNext, &QPushButton::clicked, this, [this] { nextPage(); });
    connect(btnPageSize, &QPushButton::clicked, this, [this] { changePageSize(); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(grid, &TDataGrid::rowDoubleClicked, this, [this](int) { selectClicked(); });

    // The labels are filled before any list is loaded: page size, page and a count of 0.
    lblPageSize->setText(ListPager::sizeLabel());
    lblPage->setText(pager_.pageLabel());
    lblCount->setText(QStringLiteral("当前0条"));
}

TfrmSelectMasterBase::~TfrmSelectMasterBase() = default;

void TfrmSelectMasterBase::setUpAdd()
{
    // Visibility follows whether an add action exists, enabled state the operator's rights;
    // addClicked checks both.
    btnAdd->setVisible(hasAddRecord());
    btnAdd->setEnabled(mayOpenScreen(dm_, setup_.rightsModule));
}

void TfrmSelectMasterBase::applyCaptions()
{
    // Column captions come from the field info of the picker's caption table.
    GetFieldInfo(dm_, *grid, QStringLiteral("FTABLENAME=") + QuotedStr(setup_.captionTable));
}

bool TfrmSelectMasterBase::loadClassTree()
{
    return tvClass->load(dm_, setup_.classTable);
}

void TfrmSelectMasterBase::RefreshRecord(const QString& sWhere)
{
    // where_ holds one condition at a time: a key search replaces a class choice and the other way
    // round.
    where_ = sWhere;
    // Any new condition starts again at the first page.
    initPage();
    loadPage();
}

void TfrmSelectMasterBase::initPage()
{
    pager_.reset();
    lblPage->setText(pager_.pageLabel());
}

bool TfrmSelectMasterBase::openPage()
{
    // The statement is built again on each page from where_, so a subclass's listSql is the only
    // place it comes from.
    data_.setSql(listSql(where_));
    PageQuery(dm_, data_, pager_.pageIndex());
    // The result is whether the data set ended up open.
    return data_.isOpen();
}

void TfrmSelectMasterBase::loadPage()
{
    // A page that did not open leaves the grid as it was; the counts are updated either way.
    if (openPage())
        grid->refresh();
    showCounts();
}

void TfrmSelectMasterBase::showCounts()
{
    lblPageSize->setText(ListPager::sizeLabel());
    lblPage->setText(pager_.pageLabel());
    lblCount->setText(QStringLiteral("当前%1条").arg(data_.rowCount()));
}

void TfrmSelectMasterBase::nextPage()
{
    // The pager is told whether the current page had rows and decides itself whether there is a
    // next page.
    if (pager_.next(!data_.isEmpty()))
        loadPage();
}

void TfrmSelectMasterBase::priorPage()
{
    if (pager_.previous())
        loadPage();
}

void TfrmSelectMasterBase::changePageSize()
{
    if (pager_.askPageSize())
        loadPage();
}

bool TfrmSelectMasterBase::isHintShown() const
{
    // The hint is recognised by its text alone, so typing the hint's exact words counts as no key.
    return edtKey->text() == hint_;
}

void TfrmSelectMasterBase::keyFocusIn()
{
    if (isHintShown())
        edtKey->clear();
    QPalette p = edtKey->palette();
    p.setColor(QPalette::Text, Qt::black);
    edtKey->setPalette(p);
}

void TfrmSelectMasterBase::keyFocusOut()
{
    // Text the user typed stays; only an empty box or the hint gets the grey hint again.
    if (!edtKey->text().isEmpty() && !isHintShown())
        return;
    edtKey->setText(hint_);
    QPalette p = edtKey->palette();
    p.setColor(QPalette::Text, Qt::gray);
    edtKey->setPalette(p);
}

void TfrmSelectMasterBase::keyEntered()
{
    const QString key = edtKey->text().trimmed();
    // A blank key, or the hint itself, does not reload the list.
    if (key.isEmpty() || edtKey->text() == hint_)
        return;
    RefreshRecord(searchCondition(key));
}

void TfrmSelectMasterBase::keyDown()
{
    // Clearing first makes keyFocusOut show the hint again before focus moves to the grid.
    edtKey->clear();
    keyFocusOut();
    grid->view()->setFocus();
}

void TfrmSelectMasterBase::classChosen(QTreeWidgetItem* item)
{
    // A null item, as when the tree has no current item, changes nothing.
    if (!item)
        return;
    const QString ids = tvClass->idList(item);
    // An empty id list means no class condition, so everything is listed.
    RefreshRecord(ids.isEmpty() ? QString() : classCondition(ids));
}

void TfrmSelectMasterBase::warnEmpty()
{
    ShowWarning(setup_.emptyWarning);
}

void TfrmSelectMasterBase::selectClicked()
{
    // Nothing is confirmed on an empty list.
    if (data_.isEmpty()) {
        warnEmpty();
        return;
    }
    FIsSelect = true;
    accept();
}

void TfrmSelectMasterBase::addClicked()
{
    // Guards against calls that bypass the button, such as a hidden or disabled 新增.
    if (!hasAddRecord() || !btnAdd->isEnabled())
        return;
    addRecord(this);
    // The list returns to all rows, first page, whatever the add screen returned.
    RefreshRecord(QString());
}

bool TfrmSelectMasterBase::enterPressed()
{
    // Enter in the key box searches, inside the grid it selects; anything else is left to the
    // caller, as the false result tells.
    if (edtKey->hasFocus()) {
        keyEntered();
        return true;
    }
    if (grid->isAncestorOf(focusWidget())) {
        selectClicked();
        return true;
    }
    return false;
}

bool TfrmSelectMasterBase::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edtKey) {
        if (event->type() == QEvent::FocusIn)
            keyFocusIn();
        else if (event->type() == QEvent::FocusOut)
            keyFocusOut();
        else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                keyEntered();
                // Returning true keeps Return and Down from reaching the key box itself.
                return true;
            }
            if (key == Qt::Key_Down) {
                keyDown();
                return true;
            }
        }
    } else if (watched == grid->view() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter on the grid view selects instead of moving to the next row.
            selectClicked();
            return true;
        }
    }
    // All other events take the usual route.
    return TfrmBase::eventFilter(watched, event);
}

void TfrmSelectMasterBase::done(int result)
{
    // The layout is only worth keeping while the list is loaded; the data
    // module ignores failures to write it.
    if (data_.isOpen())
        SaveDBGridCol(dm_, objectName(), *grid);
    // The base close runs in every case.
    TfrmBase::done(result);
}

// ================================================================ goods

TfrmSelectSp::TfrmSelectSp(Tdm& dm, QWidget* parent)
    : TfrmSelectMasterBase(dm,
                           {QStringLiteral("frmSelectSp"), QStringLiteral("商品选择"), QStringLiteral("ZlSpClass"),
                            QStringLiteral("输入编码、名称、规格、条码、拼音码等关键字按回车键搜索"),
                            QStringLiteral("没有商品信息。"), QStringLiteral("mmSpInfo"), QStringLiteral("ZLSPINFO")},
                           parent)
{
    // Goods may be taken several at a time.
    grid->setMultiSelect(true);
    grid->setColumns(goodsColumns());
    btnSelectAll = makeButton(QStringLiteral("全选"), "btnSelectAll", this);
    btnClearAll = makeButton(QStringLiteral("全清"), "btnClearAll", this);
    // Inserted at positions 0 and 1, so both come before 上一页.
    pageRow_->insertWidget(0, btnSelectAll);
    pageRow_->insertWidget(1, btnClearAll);
    connect(btnSelectAll, &QPushButton::clicked, this, [this] { selectAll(); });
    connect(btnClearAll, &QPushButton::clicked, this, [this] { clearAll(); });
    // Goods react to a click only: moving through the tree with the keys
    // would otherwise reload the list at every step.
    connect(tvClass, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { classChosen(item); });
    // The tree and the list are loaded only by prepare, not here.
    setUpAdd();
}

QString TfrmSelectSp::keySearchCondition(const QString& key)
{
    const QString k = QuotedLike(key.trimmed());
    // Only the pinyin code is compared upper-cased on both sides; the other fields match the
    // pattern as typed.
    return QStringLiteral(" AND (a.SpCode LIKE ") + k + QStringLiteral(" or a.SpName LIKE ") + k
           + QStringLiteral(" or a.Spkg LIKE ") + k + QStringLiteral(" OR a.SpSn LIKE ") + k
           + QStringLiteral(" OR UPPER(a.IMCode) LIKE UPPER(") + k + QStringLiteral(")")
           + QStringLiteral(" OR a.SPNOTE LIKE ") + k + QStringLiteral(" OR a.SpPinPai LIKE ") + k
           + QStringLiteral(" or a.SpColor LIKE ") + k + QStringLiteral(")");
}

QString TfrmSelectSp::listSql(const QString& sWhere) const
{
    // Built from the goods-with-stock statement, whose goods table is aliased a; the stored
    // statement of the data set is not used.
    return BillQueries::goodsWithStockSql() + QStringLiteral(" WHERE a.SpState=TRUE ") + sWhere;
}

QString TfrmSelectSp::classCondition(const QString& ids) const
{
    return QStringLiteral(" AND a.CLASSID IN (") + ids + QStringLiteral(")");
}

bool TfrmSelectSp::openPage()
{
    WaitWindow wait(kLoading);
    // The warehouse name is bound as :ck for every page before the shared open; the wait window
    // covers that open.
    data_.setParams({{QStringLiteral("ck"), FCKName}});
    return TfrmSelectMasterBase::openPage();
}

bool TfrmSelectSp::hasAddRecord() const
{
    return static_cast<bool>(PickerRegistry::addGoods());
}

bool TfrmSelectSp::addRecord(QWidget* parent)
{
    return PickerRegistry::addGoods()(parent);
}

void TfrmSelectSp::prepare(const QString& AstrBillType)
{
    FBillType = AstrBillType;
    // A tree that could not be read means the list cannot be either (the
    // server is down, say): one message is enough.
    const bool treeLoaded = loadClassTree();
    // With bIsSnScan the grid shows the data set as it stands instead of reloading it.
    if (bIsSnScan) {
        grid->refresh();
        showCounts();
    } else if (treeLoaded) {
        // An empty condition lists all active goods, first page.
        RefreshRecord(QString());
    }
    GetDBGridCol(dm_, objectName(), *grid);
    applyCaptions();

    // Stock quantity only means something when a warehouse was given.
    const bool stock = !FCKName.isEmpty();
    // The bill kind says which prices its lines start from.
    const BillKinds::Kind* kind = BillKinds::find(AstrBillType);
    const bool purchase = kind && kind->startsAtPurchasePrices();
    const bool sale = kind && kind->startsAtSalePrices();
    const auto show = [this](QStringView field, bool visible) {
        if (const int column = grid->columnIndex(field); column >= 0)
            grid->setColumnVisible(column, visible);
    };
    // Columns missing from the grid are skipped by the helper above.
    show(u"SPQTY", stock);
    show(u"SPINPRICE", purchase);
    show(u"SPOUTPRICE", sale);
    // The average cost is the shop's own business: purchase bills may show
    // it, a sales counter (where the customer looks on) never does.
    show(u"SPPRICE", stock && purchase);
}

bool TfrmSelectSp::ShowSpInfo(const QString& AstrBillType)
{
    prepare(AstrBillType);
    uiHost().runModal(*this);
    return FIsSelect;
}

void TfrmSelectSp::selectAll()
{
    if (data_.isEmpty()) {
        warnEmpty();
        return;
    }
    // Every row of the page, 0 to count minus one.
    std::vector<int> rows(static_cast<size_t>(data_.rowCount()));
    for (int i = 0; i < data_.rowCount(); ++i)
        rows[static_cast<size_t>(i)] = i;
    grid->setSelectedRows(rows);
}

void TfrmSelectSp::clearAll()
{
    // On an empty list a warning replaces the clearing.
    if (data_.isEmpty()) {
        warnEmpty();
        return;
    }
    grid->setSelectedRows({});
}

void TfrmSelectSp::selectClicked()
{
    if (data_.isEmpty()) {
        warnEmpty();
        return;
    }
    if (grid->selectedRows().empty()) {
        const int current = grid->currentRow();
        // With nothing selected the current row is taken, or row 0 when there is none, so a
        // confirmed choice always holds at least one row.
        grid->setSelectedRows({current >= 0 ? current : 0});
    }
    FIsSelect = true;
    accept();
}

std::vector<int> TfrmSelectSp::selectedRows() const
{
    return grid->selectedRows();
}

std::vector<PickedGoods> TfrmSelectSp::chosenGoods() const
{
    // Nothing unless a choice was confirmed.
    std::vector<PickedGoods> out;
    if (!FIsSelect)
        return out;
    for (int row : grid->selectedRows())
        out.push_back(PickedGoods::fromRow(data_.row(row)));
    return out;
}
