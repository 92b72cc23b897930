/*
 * Lists the ZLTYPE rows of one kind in a grid and lets the user add, rename, delete and choose
 * entries. Adding and renaming go through TfrmEditType; deleting goes through NamedListStore.
 * Choosing copies the trimmed TYPENAME into FClassName and accepts. openList must run before the
 * buttons do anything useful, because it sets FType and the query. Each change reloads the list
 * and keeps the grid on the same row position.
 */
#include "masterdata/Unit_Group.h"

#include "common/ErrorText.h"
#include "common/UiHost.h"
#include "data/UnitDm.h"
#include "framework/DataGrid.h"
#include "framework/FormWidgets.h"
#include "masterdata/NamedListKinds.h"
#include "masterdata/NamedListStore.h"
#include "masterdata/Unit_EditType.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TfrmGroup::TfrmGroup(Tdm& dm, QWidget* parent) : TfrmBase(parent), dm_(dm)
{
    setObjectName(QStringLiteral("frmGroup"));
    resize(420, 460);
    grid = new TDataGrid(this);
    grid->setObjectName(QStringLiteral("DBGrid"));
    grid->setColumns({{QStringLiteral("TYPENAME"), QStringLiteral("名称"), 260}});
    grid->setDataSet(&data);
    btnAdd = makeButton(QStringLiteral("新增(&A)"), "btnAdd", this);
    btnEdit = makeButton(QStringLiteral("修改(&M)"), "btnEdit", this);
    btnDel = makeButton(QStringLiteral("删除(&D)"), "btnDel", this);
    btnClose = makeButton(QStringLiteral("关闭(&C)"), "btnClose", this);
    btnSelect = makeButton(QStringLiteral("选择(&S)"), "btnSelect", this);

    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {btnSelect, btnAdd, btnEdit, btnDel, btnClose})
        buttons->addWidget(b);
    buttons->addStretch(1);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(grid, 1);
    layout->addLayout(buttons);

    connect(btnAdd, &QPushButton::clicked, this, &TfrmGroup::addClicked);
    connect(btnEdit, &QPushButton::clicked, this, &TfrmGroup::editClicked);
    connect(btnDel, &QPushButton::clicked, this, &TfrmGroup::deleteClicked);
    connect(btnSelect, &QPushButton::clicked, this, &TfrmGroup::selectClicked);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(grid, &TDataGrid::rowDoubleClicked, this, [this] { selectClicked(); });
}

TfrmGroup::~TfrmGroup()
{
    data.close();
}

void TfrmGroup::openList(int kind)
{
    FType = kind;
    FClassName.clear();
    setWindowTitle(NamedListKinds::captionOf(kind));
    // The kind is bound as a parameter, and ordering by ID puts new entries at the end.
    data.setSql(QStringLiteral("SELECT * FROM ZLTYPE WHERE \"TYPE\" = :iType ORDER BY ID"));
    data.setParams({{QStringLiteral("iType"), kind}});
    reload();
}

void TfrmGroup::ShowME(int kind)
{
    openList(kind);
    uiHost().runModal(*this);
}

void TfrmGroup::reload()
{
    // The row position is restored if it is still in range. After a delete, the same position
    // selects the following entry.
    const int row = grid->currentRow();
    try {
        data.open(dm_.db());
    } catch (const std::exception& e) {
        ShowError(errorText(e));
    }
    grid->refresh();
    if (row >= 0 && row < data.rowCount())
        grid->setCurrentRow(row);
}

void TfrmGroup::done(int result)
{
    // Every close path, accept or reject, closes the data set, and the grid is refreshed to show
    // it empty.
    data.close();
    grid->refresh();
    TfrmBase::done(result);
}

void TfrmGroup::addClicked()
{
    TfrmEditType dialog(dm_, this);
    dialog.FType = FType;
    dialog.AddRecord();
    // Reloads only if the dialog saved at least once.
    if (dialog.savedCount() > 0)
        reload();
}

void TfrmGroup::editClicked()
{
    const int row = grid->currentRow();
    if (!data.isOpen() || row < 0 || row >= data.rowCount()) {
        ShowWarning(QStringLiteral("当前没有数据。"));
        return;
    }
    TfrmEditType dialog(dm_, this);
    dialog.FType = FType;
    dialog.EditEntry(static_cast<int>(data.row(row)[u"ID"].toInt()), data.row(row)[u"TYPENAME"].toString());
    if (dialog.savedCount() > 0)
        reload();
}

void TfrmGroup::deleteClicked()
{
    const int row = grid->currentRow();
    if (!data.isOpen() || row < 0 || row >= data.rowCount())
        return;
    if (!AskYesNo(QStringLiteral("确定要删除选中的项目吗？")))
        return;
    try {
        NamedListStore::remove(dm_.db(), static_cast<int>(data.row(row)[u"ID"].toInt()));
    } catch (const std::exception& e) {
        ShowError(errorText(e));
    }
    // Reloads even after a failed delete, so the grid shows what the database holds.
    reload();
}

void TfrmGroup::selectClicked()
{
    const int row = grid->currentRow();
    if (!data.isOpen() || row < 0 || row >= data.rowCount())
        return;
    const QString text = data.row(row)[u"TYPENAME"].toString().trimmed();
    // A blank entry cannot be chosen, and the dialog stays open.
    if (text.isEmpty())
        return;
    FClassName = text;
    accept();
}
