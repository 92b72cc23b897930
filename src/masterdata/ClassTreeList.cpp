/*
 * Gives the goods, partner and employee lists a shared frame: a category tree beside the base
 * list's search panel and grid, and the tree decides what the grid loads. Selecting a node turns
 * its category ids into a CLASSID condition for RefreshRecord. Loading the tree selects its root,
 * which makes the first load. The print button becomes the concrete list's import, and the code
 * helpers at the end read the loaded page in data_.
 */
#include "masterdata/ClassTreeList.h"

#include "common/Common.h"
#include "data/UnitDm.h"
#include "framework/ClassTreeWidget.h"
#include "framework/DataGrid.h"
#include "framework/DmScreens.h"
#include "framework/Unit_ClassSelect.h"
#include "masterdata/InactiveRowDelegate.h"

#include <QBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QTableView>

TfrmClassTreeList::TfrmClassTreeList(Tdm& dm, const Setup& setup, QWidget* parent)
    : TfrmBaseBaseInfoLeftManager(dm, parent), setup_(setup), data_(setup.sql)
{
    setObjectName(setup.objectName);
    setWindowTitle(setup.caption);
    grid->setCaption(setup.caption);

    // The tree stands left of the search panel and the grid.
    tvClass = new TClassTree(this);
    tvClass->setMaximumWidth(240);
    // The base layout's content is taken out and put into a horizontal row after the tree, at the
    // index it held. Without a box layout the arrangement stays as it is.
    if (auto* outer = qobject_cast<QBoxLayout*>(layout())) {
        const int at = outer->indexOf(content());
        outer->removeItem(content());
        auto* row = new QHBoxLayout;
        row->addWidget(tvClass);
        row->addLayout(content(), 1);
        outer->insertLayout(at, row, 1);
    }
    treeMenu = new QMenu(this);
    treeMenu->addAction(setup.treeRefresh, this, &TfrmClassTreeList::loadClassTree);
    tvClass->setContextMenuPolicy(Qt::CustomContextMenu);
    // The request position is in viewport coordinates, so it is mapped to the screen through the
    // viewport.
    connect(tvClass, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { treeMenu->exec(tvClass->viewport()->mapToGlobal(at)); });
    // An emptied selection does nothing, so the list keeps the rows of the last category. With
    // several selected items, only the first counts.
    connect(tvClass, &QTreeWidget::itemSelectionChanged, this, [this] {
        const auto items = tvClass->selectedItems();
        if (!items.isEmpty())
            classChosen(items.first());
    });

    rowStyle = new TInactiveRowDelegate(grid, setup.stateField);
    grid->view()->setItemDelegate(rowStyle);

    btnPrint->setText(QStringLiteral("导入"));
    btnPrint->show();
    actPinyin = btnMore->menu()->addAction(QStringLiteral("生成拼音简码"));
    actPinyin->setObjectName(QStringLiteral("actPinyin"));
    setDataSet(&data_);
}

TfrmClassTreeList::~TfrmClassTreeList()
{
    // The tree goes after the data set; it must not list again on its way out.
    tvClass->blockSignals(true);
    data_.close();
}

void TfrmClassTreeList::showList()
{
    // The tree comes first because selecting its root makes the first load. The saved column
    // layout and the custom captions are applied after that load.
    loadClassTree();
    GetDBGridCol(dm_, objectName(), *grid);
    GetFieldInfo(dm_, *grid, QStringLiteral("FTABLENAME=") + QuotedStr(setup_.table));
    // Until the import exists its button does not pretend to work.
    btnPrint->setEnabled(static_cast<bool>(importFunction()));
    ModuleIfTrue(dm_, setup_.module, this);
}

void TfrmClassTreeList::loadClassTree()
{
    tvClass->load(dm_, setup_.classTable);
    // The list is refreshed here directly instead of waiting for a selection signal from the
    // reloaded tree.
    classChosen(tvClass->rootItem());
}

void TfrmClassTreeList::classChosen(QTreeWidgetItem* item)
{
    // Example: ids "3,7,9" give " WHERE CLASSID IN(3,7,9)". An empty id list gives an empty
    // condition, so every record is listed.
    const QString ids = tvClass->idList(item);
    RefreshRecord(ids.isEmpty() ? QString() : QStringLiteral(" WHERE CLASSID IN(") + ids + QStringLiteral(")"));
}

void TfrmClassTreeList::reopen()
{
    loadPage();
}

void TfrmClassTreeList::ClassRecord()
{
    TfrmClassSelect dialog(dm_, this);
    dialog.ShowMe(setup_.classTable);
    // The dialog may have changed the categories, so the tree is rebuilt, and that also resets the
    // list to all records.
    loadClassTree();
}

void TfrmClassTreeList::PrintRecord()
{
    // This guard keeps the call below from invoking an empty std::function, which would throw
    // std::bad_function_call.
    if (!importFunction())
        return;
    importFunction()(dm_, this);
    afterImport();
}

QStringList TfrmClassTreeList::loadedCodes() const
{
    QStringList codes;
    for (const fb::Row& row : data_.rows())
        codes << row[setup_.codeField].toString().trimmed();
    return codes;
}

std::vector<std::pair<QString, QString>> TfrmClassTreeList::loadedCodesAndNames() const
{
    std::vector<std::pair<QString, QString>> out;
    for (const fb::Row& row : data_.rows())
        out.emplace_back(row[setup_.codeField].toString().trimmed(), row[setup_.nameField].toString());
    return out;
}

QStringList TfrmClassTreeList::codesOf(const std::vector<int>& rows) const
{
    QStringList codes;
    // Row numbers outside the data set are skipped silently, so the result can be shorter than
    // `rows`.
    for (int r : rows)
        if (r >= 0 && r < data_.rowCount())
            codes << data_.row(r)[setup_.codeField].toString().trimmed();
    return codes;
}

QString TfrmClassTreeList::currentCode() const
{
    const int row = grid->currentRow();
    return row >= 0 && row < data_.rowCount() ? data_.row(row)[setup_.codeField].toString().trimmed() : QString();
}
