/*
 * Shows the header captions of a QTableView's columns, from the second column on, each with a
 * check box, and applies those boxes to the view's hidden state on save. fill records the view and
 * builds the list, ShowME runs fill and then shows the dialog modally, and saveClicked matches
 * each entry back to its columns by header text. Only the view's column visibility and widths
 * change here.
 */
#include "framework/Unit_strGridColSet.h"

#include "common/UiHost.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// Only called inside loops bounded by columnsOf, which gives 0 when the view has no model, so
// model() is never null here.
QString headerOf(const QTableView* grid, int column)
{
    return grid->model()->headerData(column, Qt::Horizontal).toString().trimmed();
}

int columnsOf(const QTableView* grid)
{
    return grid->model() ? grid->model()->columnCount() : 0;
}
} // namespace

TfrmstrGridColSet::TfrmstrGridColSet(QWidget* parent) : TfrmBase(parent)
{
    setObjectName(QStringLiteral("frmstrGridColSet"));
    setWindowTitle(QStringLiteral("表格列设置"));
    list = new QTableWidget(0, 1, this);
    list->setObjectName(QStringLiteral("lstColumns"));
    list->setAccessibleName(QStringLiteral("表格列"));
    list->setHorizontalHeaderLabels({QStringLiteral("列名")});
    list->horizontalHeader()->setStretchLastSection(true);
    list->verticalHeader()->hide();
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    btnSave = new QPushButton(QStringLiteral("保存设置"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnClose = new QPushButton(QStringLiteral("关闭"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    for (QPushButton* b : {btnSave, btnClose})
        b->setAutoDefault(false);
    connect(btnSave, &QPushButton::clicked, this, &TfrmstrGridColSet::saveClicked);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSave);
    buttons->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list);
    layout->addLayout(buttons);
    resize(300, 400);
}

void TfrmstrGridColSet::fill(QTableView* grid)
{
    grid_ = grid;
    list->setRowCount(0);
    if (!grid_)
        return;
    // The first column is the line number; it always shows.
    for (int column = 1; column < columnsOf(grid_); ++column) {
        const QString name = headerOf(grid_, column);
        // Columns with a blank header never enter the list, so saving leaves them as they are.
        if (name.isEmpty())
            continue;
        auto* item = new QTableWidgetItem(name);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        // Checked means the column is showing now.
        item->setCheckState(grid_->isColumnHidden(column) ? Qt::Unchecked : Qt::Checked);
        const int row = list->rowCount();
        list->insertRow(row);
        list->setItem(row, 0, item);
    }
}

void TfrmstrGridColSet::ShowME(QTableView* grid)
{
    fill(grid);
    uiHost().runModal(*this);
}

void TfrmstrGridColSet::saveClicked()
{
    if (!AskYesNo(QStringLiteral("确定要设置当前表格列参数吗？")))
        return;
    for (int row = 0; row < list->rowCount(); ++row) {
        const QTableWidgetItem* entry = list->item(row, 0);
        const bool show = entry->checkState() == Qt::Checked;
        // Columns are matched by header text, so every column with the same header follows the
        // entry. When two entries share a header, the later entry decides.
        for (int column = 1; column < columnsOf(grid_); ++column) {
            if (headerOf(grid_, column) != entry->text())
                continue;
            // A column that was hidden comes back at width 70, while one already showing keeps its
            // width.
            if (!show) {
                grid_->setColumnHidden(column, true);
            } else if (grid_->isColumnHidden(column)) {
                grid_->setColumnHidden(column, false);
                grid_->setColumnWidth(column, 70);
            }
        }
    }
    ShowInfo(QStringLiteral("设置成功。"));
    accept();
}
