/*
 * Keeps a LabelSelection of goods, each with a label count, mirrored in a QTableWidget. fillGrid
 * rebuilds the whole table from the selection. Edits in the quantity column flow back through
 * quantityEdited, and filling_ stops the rebuild itself from being taken as edits. Printing copies
 * printRows() into printTable_ and hands it to showReport, a replaceable static hook that defaults
 * to the PrintReports screen with btBarCodeBySn.
 */
#include "masterdata/Unit_PrintBarCode.h"

#include "common/UiHost.h"
#include "data/AppContext.h"
#include "data/UnitDm.h"
#include "framework/FormWidgets.h"
#include "framework/Unit_SelectSp.h"
#include "reports/print/PrintReports.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

// The hook can be reassigned; printClicked skips it when it holds no function.
std::function<void(Tdm&, QWidget*, ReportData)> TfrmPrintBarCode::showReport = [](Tdm& dm, QWidget* parent,
                                                                                  ReportData data) {
    PrintReports::ShowReport(dm, parent, TBillType::btBarCodeBySn, std::move(data));
};

namespace {

const QString kNothingToPrint = QStringLiteral("没有数据可打印，请点击上面的【添加商品】按钮加入需要打印的商品。");

// The enum order is the grid's column order, and ColumnCount is the number of columns.
enum Column { Code, Name, Kg, Dw, PinPai, Color, Sn, OutPrice, Qty, Note, ColumnCount };

// The goods columns with their captions before the user's own.
const std::pair<const char*, const char*> kGoodsColumns[] = {
    {"SPCODE", "商品编码"},   {"SPNAME", "商品名称"},  {"SPKG", "规格型号"}, {"SPDW", "计量单位"},
    {"SPPINPAI", "品牌名称"}, {"SPCOLOR", "商品颜色"}, {"SPSN", "条形码"},   {"SPOUTPRICE", "预设出库价"}};

// Whole numbers of labels only; a huge count would only fill the printer.
class QuantityDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* spin = new QSpinBox(parent);
        // Counts from 0 to 9999; 0 is allowed.
        spin->setRange(0, 9999);
        return spin;
    }
};

QTableWidgetItem* readOnlyItem(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    // Every column except the quantity is built from these read-only items.
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

} // namespace

int TfrmPrintBarCode::quantityColumn()
{
    return Qty;
}

TfrmPrintBarCode::TfrmPrintBarCode(Tdm& dm, QWidget* parent) : TfrmBase(parent), dm_(dm)
{
    setObjectName(QStringLiteral("frmPrintBarCode"));
    setWindowTitle(QStringLiteral("打印条码标签"));

    grid = new QTableWidget(0, ColumnCount, this);
    grid->setObjectName(QStringLiteral("grdLabels"));
    grid->setAccessibleName(QStringLiteral("条码标签商品"));
    QStringList titles;
    for (const auto& [field, caption] : kGoodsColumns) {
        // Each caption is looked up in the ZLSPINFO field settings, with the built-in text as the
        // default.
        const QString filter = QStringLiteral("FTABLENAME='ZLSPINFO' AND FFIELDNAME='%1'").arg(QLatin1String(field));
        titles << dm_.GetFieldInfoOnlyOne(QString::fromUtf8(caption), filter).trimmed();
    }
    // The eight goods captions fill indices 0 to 7, so inserting at Qty (8) appends "打印数量", and
    // the note caption lands at Note (9).
    titles.insert(Qty, QStringLiteral("打印数量"));
    const QString noteFilter = QStringLiteral("FTABLENAME='ZLSPINFO' AND FFIELDNAME='SPNOTE'");
    titles << dm_.GetFieldInfoOnlyOne(QStringLiteral("备注说明"), noteFilter).trimmed();
    grid->setHorizontalHeaderLabels(titles);
    grid->setItemDelegateForColumn(Qty, new QuantityDelegate(grid));
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked
                          | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    grid->horizontalHeader()->setStretchLastSection(true);
    // Indexed by Column; the ten widths match ColumnCount.
    const int widths[ColumnCount] = {90, 150, 80, 60, 80, 60, 120, 80, 70, 100};
    for (int c = 0; c < ColumnCount; ++c)
        grid->setColumnWidth(c, widths[c]);
    grid->verticalHeader()->setDefaultSectionSize(24);

    // Parented to the viewport so it floats centred over the cells instead of taking a layout
    // slot.
    lblEmpty = new QLabel(QStringLiteral("暂无商品信息，请点击\"添加商品\"按钮选择"), grid->viewport());
    lblEmpty->setObjectName(QStringLiteral("lblEmpty"));
    auto* overlay = new QVBoxLayout(grid->viewport());
    overlay->addWidget(lblEmpty, 0, Qt::AlignCenter);

    btnAdd = makeButton(QStringLiteral("添加商品(&A)"), "btnAdd", this);
    btnClear = makeButton(QStringLiteral("清空商品(&C)"), "btnClear", this);
    btnPrint = makeButton(QStringLiteral("打印条码(&P)"), "btnPrint", this);
    btnClose = makeButton(QStringLiteral("关闭(&E)"), "btnClose", this);
    connect(btnAdd, &QPushButton::clicked, this, &TfrmPrintBarCode::addClicked);
    connect(btnClear, &QPushButton::clicked, this, &TfrmPrintBarCode::clearClicked);
    connect(btnPrint, &QPushButton::clicked, this, &TfrmPrintBarCode::printClicked);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(grid, &QTableWidget::cellChanged, this, &TfrmPrintBarCode::quantityEdited);

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {btnAdd, btnClear, btnPrint})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(grid, 1);
    resize(900, 520);
    fillGrid();
}

TfrmPrintBarCode::~TfrmPrintBarCode() = default;

void TfrmPrintBarCode::addClicked()
{
    TfrmSelectSp picker(dm_, this);
    if (!picker.ShowSpInfo(QString()))
        return;
    std::vector<LabelGoods> chosen;
    for (const int row : picker.selectedRows())
        chosen.push_back(LabelGoods::fromGoodsRow(picker.dataSet().row(row)));
    // The grid is rebuilt only when add() reports more than zero rows added.
    if (selection_.add(chosen) > 0)
        fillGrid();
}

void TfrmPrintBarCode::clearClicked()
{
    selection_.clear();
    fillGrid();
}

void TfrmPrintBarCode::printClicked()
{
    if (selection_.isEmpty()) {
        ShowWarning(kNothingToPrint);
        return;
    }
    // The rows are kept in printTable_ so printTable() can return what was last printed.
    printTable_ = selection_.printRows();
    if (showReport)
        showReport(dm_, this, labelReportData(printTable_));
}

void TfrmPrintBarCode::fillGrid()
{
    // setItem fires cellChanged for every cell; filling_ makes quantityEdited ignore those signals
    // while the table is rebuilt.
    filling_ = true;
    const QString priceFormat = appContext().settings.priceSet;
    const std::vector<LabelGoods>& rows = selection_.rows();
    grid->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const LabelGoods& g = rows[static_cast<size_t>(r)];
        grid->setItem(r, Code, readOnlyItem(g.spCode));
        grid->setItem(r, Name, readOnlyItem(g.spName));
        grid->setItem(r, Kg, readOnlyItem(g.spKg));
        grid->setItem(r, Dw, readOnlyItem(g.spDw));
        grid->setItem(r, PinPai, readOnlyItem(g.spPinPai));
        grid->setItem(r, Color, readOnlyItem(g.spColor));
        grid->setItem(r, Sn, readOnlyItem(g.spSn));
        QTableWidgetItem* price = readOnlyItem(g.spOutPrice.format(priceFormat));
        price->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->setItem(r, OutPrice, price);
        auto* qty = new QTableWidgetItem;
        // Stored as an int in the EditRole, so the spin-box delegate edits a number.
        qty->setData(Qt::EditRole, g.spPrintQty);
        qty->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        qty->setForeground(Qt::red);
        grid->setItem(r, Qty, qty);
        grid->setItem(r, Note, readOnlyItem(g.spNote));
    }
    lblEmpty->setVisible(rows.empty());
    filling_ = false;
}

void TfrmPrintBarCode::quantityEdited(int row, int column)
{
    if (filling_ || column != Qty)
        return;
    bool ok = false;
    const int copies = grid->item(row, column)->data(Qt::EditRole).toInt(&ok);
    // Grid rows are built in selection order, so the grid row is also the selection index. Text
    // that is not a number becomes 0 labels.
    selection_.setQuantity(row, ok ? copies : 0);
}
