/*
 * Builds the counting-device import dialog: a fixed grid of kRows barcode and quantity rows, a
 * read-only running row count and a separator choice. Import reads one text file into the grid's
 * empty rows. Create checks every row that has a barcode, sets taken_ and closes the dialog.
 * counted() then gives the caller those rows. The grid is the only store, so whatever the user
 * types into cells is what Create checks and counted() returns.
 */
#include "bills/Unit_ExportInPD.h"

#include "bills/CountDeviceFile.h"
#include "common/UiHost.h"
#include "data/AppContext.h"
#include "data/Decimal.h"
#include "framework/FormWidgets.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Column indexes of strGrid, which is built with exactly two columns.
enum Column { BarcodeColumn, QtyColumn };

// Entries of the separator box, in this order.
constexpr CountDeviceFile::Separator kSeparators[] = {CountDeviceFile::Separator::Comma,
                                                      CountDeviceFile::Separator::Tab};

} // namespace

TfrmExportInPD::TfrmExportInPD(QWidget* parent) : TfrmBase(parent)
{
    setObjectName(QStringLiteral("frmExportInPD"));
    setWindowTitle(QStringLiteral("盘点机数据导入"));

    strGrid = new QTableWidget(kRows, 2, this);
    strGrid->setObjectName(QStringLiteral("strGrid"));
    strGrid->setAccessibleName(QStringLiteral("盘点机数据"));
    strGrid->setHorizontalHeaderLabels({QStringLiteral("条形码"), QStringLiteral("数量")});
    strGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    strGrid->setColumnWidth(BarcodeColumn, 200);
    strGrid->horizontalHeader()->setStretchLastSection(true);

    edtCount = new QLineEdit(QStringLiteral("0"), this);
    edtCount->setObjectName(QStringLiteral("edtCount"));
    edtCount->setAccessibleName(QStringLiteral("共计行数"));
    edtCount->setReadOnly(true);

    cbbSplit = new QComboBox(this);
    cbbSplit->setObjectName(QStringLiteral("cbbSplit"));
    cbbSplit->setAccessibleName(QStringLiteral("分隔符"));
    cbbSplit->addItems({QStringLiteral("逗号"), QStringLiteral("TAB制表符")});
    cbbSplit->setCurrentIndex(-1); // the user must say which the device writes

    btnImport = makeButton(QStringLiteral("导入TXT文件"), "btnImport", this);
    btnCreate = makeButton(QStringLiteral("生成盘点"), "btnCreate", this);
    btnClear = makeButton(QStringLiteral("清空表格"), "btnClear", this);
    connect(btnImport, &QPushButton::clicked, this, &TfrmExportInPD::btnImportClick);
    connect(btnCreate, &QPushButton::clicked, this, &TfrmExportInPD::btnCreateClick);
    connect(btnClear, &QPushButton::clicked, this, &TfrmExportInPD::btnClearClick);

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("共计行数"), edtCount);
    fields->addRow(QStringLiteral("分隔符"), cbbSplit);
    auto* side = new QVBoxLayout;
    side->addLayout(fields);
    for (QPushButton* b : {btnImport, btnCreate, btnClear})
        side->addWidget(b);
    side->addStretch();

    auto* top = new QHBoxLayout;
    top->addWidget(strGrid, 1);
    top->addLayout(side);

    auto* root = new QVBoxLayout(this);
    root->addLayout(top, 1);
    for (const QString& help : {QStringLiteral("1.导入TXT文件，分成两列，即条码和数量，单次导入最多1000条"),
                                QStringLiteral("2.导入文件后点生成盘点按钮即可把数据导入到盘点单中"),
                                QStringLiteral("3.导入前请选择好条码与数量之间的分隔符，否则显示不正确")}) {
        auto* label = new QLabel(help, this);
        label->setObjectName(QStringLiteral("lblHelp"));
        root->addWidget(label);
    }
    resize(640, 560);
}

QString TfrmExportInPD::cellText(int row, int column) const
{
    // A cell never filled has no item, and it yields an empty string, so unset and blank cells
    // count alike.
    const QTableWidgetItem* item = strGrid->item(row, column);
    return item ? item->text().trimmed() : QString();
}

void TfrmExportInPD::addToCount(int rows)
{
    // Adds to whatever number the box holds; toInt gives 0 for text that is not a number.
    edtCount->setText(QString::number(edtCount->text().toInt() + rows));
}

void TfrmExportInPD::btnImportClick()
{
    // Index -1 means no separator has been picked yet. Any other index selects from kSeparators,
    // whose order matches the box entries.
    const int choice = cbbSplit->currentIndex();
    if (choice < 0) {
        ShowInfo(QStringLiteral("请选择条码与数量之间的分隔符"));
        cbbSplit->showPopup();
        return;
    }
    // A row is free only when both its cells are blank, so imports fill gaps and never overwrite.
    // With rows 0 and 2 filled, the next file starts at row 1, then goes to row 3.
    std::vector<int> emptyRows;
    for (int row = 0; row < kRows; ++row)
        if (cellText(row, BarcodeColumn).isEmpty() && cellText(row, QtyColumn).isEmpty())
            emptyRows.push_back(row);
    if (emptyRows.empty()) {
        ShowInfo(QStringLiteral("表格已满，单次最多导入%1条。请先生成盘点或清空表格。").arg(kRows));
        return;
    }
    const QString path =
        uiHost().askOpenFile(QStringLiteral("导入TXT文件"), QString(), QStringLiteral("txt文本文件|*.txt"));
    if (path.isEmpty())
        return;

    // The reader is capped at the number of free rows, so result.rows never outgrows emptyRows and
    // emptyRows[i] stays in range.
    const CountDeviceFile::Result result =
        CountDeviceFile::read(path, kSeparators[choice], static_cast<int>(emptyRows.size()));
    // Quantities are shown in the count format taken from settings, right-aligned.
    const QString countFormat = appContext().settings.countSet;
    for (std::size_t i = 0; i < result.rows.size(); ++i) {
        const int row = emptyRows[i];
        strGrid->setItem(row, BarcodeColumn, new QTableWidgetItem(result.rows[i].barcode));
        auto* qty = new QTableWidgetItem(result.rows[i].qty.format(countFormat));
        qty->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        strGrid->setItem(row, QtyColumn, qty);
    }
    if (!result.error.isEmpty()) {
        // The rows read stay for the user to see where it stopped; the file
        // as a whole did not import, so it adds nothing to the count.
        ShowError(result.error);
        return;
    }
    // Only a file read without error adds its rows to the running count.
    addToCount(static_cast<int>(result.rows.size()));
}

void TfrmExportInPD::btnClearClick()
{
    if (!AskYesNo(QStringLiteral("确定要清除表格中的数据吗？")))
        return;
    // clearContents empties the cells but keeps the headers and the kRows rows, so later imports
    // find every row free again.
    strGrid->clearContents();
    edtCount->setText(QStringLiteral("0"));
}

void TfrmExportInPD::btnCreateClick()
{
    // The cells are checked as they stand: the user may have typed into them.
    int rows = 0;
    // Rows without a barcode are skipped even when they hold a quantity. The first row whose
    // quantity does not parse stops the check and puts the cursor on that cell.
    for (int row = 0; row < kRows; ++row) {
        if (cellText(row, BarcodeColumn).isEmpty())
            continue;
        ++rows;
        if (!Decimal::tryParse(cellText(row, QtyColumn))) {
            ShowInfo(QStringLiteral("第%1行的数量不是合法的数字").arg(row + 1));
            strGrid->setCurrentCell(row, QtyColumn);
            return;
        }
    }
    // A grid with no barcodes at all does not close the dialog.
    if (rows == 0) {
        ShowInfo(QStringLiteral("请导入盘点机的TXT文件数据。"));
        return;
    }
    // taken_ is set before accept so the caller can tell Create apart from other ways of closing.
    taken_ = true;
    accept();
}

std::vector<TfrmExportInPD::Counted> TfrmExportInPD::counted() const
{
    std::vector<Counted> out;
    // row + 1 makes the reported row 1-based, as in the "第%1行" message. The quantity is passed as
    // raw text.
    for (int row = 0; row < kRows; ++row) {
        const QString barcode = cellText(row, BarcodeColumn);
        if (!barcode.isEmpty())
            out.push_back({row + 1, barcode, cellText(row, QtyColumn)});
    }
    return out;
}
