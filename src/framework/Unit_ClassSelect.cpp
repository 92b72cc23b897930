/*
 * Implements the modal category picker: a TClassTree over one class table on the left and a column
 * of command buttons on the right. loadTree records the table and clears any earlier choice before
 * loading, and ShowMe adds the modal run. Add, rename and delete call shared helpers with the
 * tree's current selection and reload the tree after each. A choice is written to FClass only by
 * selectClicked, which also accepts the dialog.
 */
#include "framework/Unit_ClassSelect.h"

#include "framework/FormWidgets.h"

#include "common/ClassTree.h"
#include "common/UiHost.h"
#include "framework/ClassTreeWidget.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TfrmClassSelect::TfrmClassSelect(Tdm& dm, QWidget* parent) : TfrmBase(parent), dm_(dm)
{
    setObjectName(QStringLiteral("frmClassSelect"));
    setWindowTitle(QStringLiteral("选择"));
    resize(360, 480);
    tvClass = new TClassTree(this);
    btnSelect = makeButton(QStringLiteral("选择分类"), "btnSelect", this);
    btnAddSibling = makeButton(QStringLiteral("新增同级分类"), "btnAddSibling", this);
    btnAddChild = makeButton(QStringLiteral("新增下级分类"), "btnAddChild", this);
    btnRename = makeButton(QStringLiteral("修改当前分类"), "btnRename", this);
    btnDelete = makeButton(QStringLiteral("删除当前分类"), "btnDelete", this);
    btnClose = makeButton(QStringLiteral("关闭"), "btnClose", this);

    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {btnSelect, btnAddSibling, btnAddChild, btnRename, btnDelete, btnClose})
        buttons->addWidget(b);
    buttons->addStretch(1);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(tvClass, 1);
    layout->addLayout(buttons);

    connect(btnSelect, &QPushButton::clicked, this, [this] { selectClicked(); });
    connect(btnAddSibling, &QPushButton::clicked, this, [this] { addSibling(); });
    connect(btnAddChild, &QPushButton::clicked, this, [this] { addChild(); });
    connect(btnRename, &QPushButton::clicked, this, [this] { renameClass(); });
    connect(btnDelete, &QPushButton::clicked, this, [this] { deleteClass(); });
    // 关闭 rejects the dialog, leaving FClass as loadTree cleared it.
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    // A double click on any item goes through the same checks as 选择分类.
    connect(tvClass, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem*, int) { selectClicked(); });
}

void TfrmClassSelect::loadTree(const QString& ClassTableName)
{
    FTableName = ClassTableName;
    // Clearing here keeps a choice from an earlier run from surviving into this one.
    FClass.clear();
    reload();
}

void TfrmClassSelect::ShowMe(const QString& ClassTableName)
{
    loadTree(ClassTableName);
    uiHost().runModal(*this);
}

void TfrmClassSelect::reload()
{
    tvClass->load(dm_, FTableName);
}

void TfrmClassSelect::selectClicked()
{
    const ClassSelection selected = tvClass->selection();
    // Neither an empty selection nor the fixed top level can be picked; both show a message and
    // keep the dialog open.
    if (selected.kind == ClassSelection::Kind::None) {
        ShowInfo(QStringLiteral("还没有选中类别，请点击列表中选中一个类别再点此按钮。"));
        return;
    }
    if (selected.kind == ClassSelection::Kind::Root) {
        ShowInfo(QStringLiteral("最顶级类别为系统默认，不能选择。"));
        return;
    }
    // For example, id 12 named 饮料 gives 12)饮料.
    FClass = QString::number(selected.id) + QStringLiteral(")") + selected.name;
    accept();
}

void TfrmClassSelect::addSibling()
{
    // The tree is reloaded after the helper call whatever it did, so it shows the table as stored.
    AddSiblingClass(dm_, FTableName, tvClass->selection());
    reload();
}

void TfrmClassSelect::addChild()
{
    AddChildClass(dm_, FTableName, tvClass->selection());
    reload();
}

void TfrmClassSelect::renameClass()
{
    RenameClass(dm_, FTableName, tvClass->selection());
    reload();
}

QString TfrmClassSelect::dataTableOf(const QString& classTable)
{
    // Matching ignores case, so zlspclass also maps to ZlSpInfo.
    if (classTable.compare(QStringLiteral("ZlSpClass"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("ZlSpInfo");
    if (classTable.compare(QStringLiteral("ZlCustomClass"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("ZlCustom");
    if (classTable.compare(QStringLiteral("ZlEmployeeClass"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("ZlEmployee");
    return {};
}

void TfrmClassSelect::deleteClass()
{
    if (!AskYesNo(QStringLiteral("是否删除当前选中的类别？")))
        return;
    // For a table outside the three, nothing is deleted, but the tree is still reloaded.
    const QString dataTable = dataTableOf(FTableName);
    if (!dataTable.isEmpty())
        DeleteClass(dm_, FTableName, dataTable, tvClass->selection());
    reload();
}

bool TfrmClassSelect::enterPressed()
{
    // Enter acts as 选择分类 and is reported as handled.
    selectClicked();
    return true;
}
