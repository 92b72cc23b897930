/*
 * Manages operators with two panes: a grid of operators read from ZLUSERINFO on the left, and a
 * checkable tree of module rights for the current operator on the right. Each change of the grid's
 * current row rebuilds the tree from OperatorAdmin::loadRights. Each toolbar action first asks
 * OperatorAdmin for a refusal text for the logged-in operator against the selected one; an empty
 * text lets it go ahead. Changes made through the edit dialog reopen the list and reselect the
 * operator by code. The list opens on the first show, after ModuleIfTrue has been applied to the
 * window.
 */
#include "app/Unit_UserManager.h"

#include "app/OperatorAdmin.h"
#include "app/Unit_EditUser.h"
#include "common/ErrorText.h"
#include "common/UiHost.h"
#include "data/AppContext.h"
#include "data/ModuleCatalogue.h"
#include "data/UnitDm.h"
#include "framework/DataGrid.h"
#include "framework/DmScreens.h"
#include "framework/FormWidgets.h"

#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace {

enum Role { MainKeyRole = Qt::UserRole, UpKeyRole, IfFormRole };

// The grid never holds the password or answer hashes.
const QString kOperatorsSql = QStringLiteral("SELECT USERCODE, USERNAME, USESTATE, USERNOTE FROM ZLUSERINFO");

QString currentOperator()
{
    // This is the logged-in operator's code. The refusal checks take it as the acting operator.
    return appContext().op.code;
}

} // namespace

TfrmUserManager::TfrmUserManager(Tdm& dm, QWidget* parent) : TfrmBase(parent), dm_(dm), users_(kOperatorsSql)
{
    setObjectName(QStringLiteral("frmUserManager"));
    setWindowTitle(QStringLiteral("操作员权限管理"));

    namespace Controls = ModuleCatalogue::Controls;
    auto* layout = new QVBoxLayout(this);
    auto* toolbar = new QHBoxLayout;
    layout->addLayout(toolbar);
    const auto tool = [this, toolbar](const QString& text, const char* name) {
        QPushButton* b = makeButton(text, name, this);
        toolbar->addWidget(b);
        return b;
    };
    // Buttons that are named from ModuleCatalogue::Controls get those names; the rest get local
    // names.
    btnAdd = tool(QStringLiteral("      新建      "), Controls::Add);
    btnEdit = tool(QStringLiteral("修改"), Controls::Edit);
    btnDel = tool(QStringLiteral("删除"), Controls::Delete);
    btnRefresh = tool(QStringLiteral("刷新"), "btnRefresh");
    btnSaveRights = tool(QStringLiteral("保存权限"), Controls::SaveRights);
    btnSelectAll = tool(QStringLiteral("全选"), "btnSelectAll");
    btnClearAll = tool(QStringLiteral("全清"), "btnClearAll");
    btnExit = tool(QStringLiteral("退出"), "btnExit");
    toolbar->addStretch();

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    layout->addWidget(splitter, 1);

    grid = new TDataGrid(splitter);
    grid->setObjectName(QStringLiteral("DBGrid"));
    grid->setCaption(windowTitle());
    // The state as the operator dialog names it, not the stored 1 or 0.
    users_.setCalculatedField(QStringLiteral("STATETEXT"), [](const fb::Row& row) -> fb::Value {
        const fb::Value& state = row[u"USESTATE"];
        if (state.isNull())
            return {};
        return state.toInt() == 1 ? QStringLiteral("使用") : QStringLiteral("停用");
    });
    grid->setDataSet(&users_);
    grid->setColumns({{QStringLiteral("USERCODE"), QStringLiteral("操作员编码"), 100},
                      {QStringLiteral("USERNAME"), QStringLiteral("操作员名称"), 120},
                      {QStringLiteral("STATETEXT"), QStringLiteral("状态"), 60, true, GridFormat::Plain},
                      {QStringLiteral("USERNOTE"), QStringLiteral("描述说明"), 200}});
    splitter->addWidget(grid);

    auto* rightsPane = new QWidget(splitter);
    auto* rightsLayout = new QVBoxLayout(rightsPane);
    rightsLayout->setContentsMargins(0, 0, 0, 0);
    auto* options = new QHBoxLayout;
    rbExpand = new QRadioButton(QStringLiteral("全部展开"), rightsPane);
    rbExpand->setObjectName(QStringLiteral("rbExpand"));
    rbCollapse = new QRadioButton(QStringLiteral("全部收缩"), rightsPane);
    rbCollapse->setObjectName(QStringLiteral("rbCollapse"));
    // The tree starts collapsed, and applyExpansion follows this choice on every reload.
    rbCollapse->setChecked(true);
    options->addWidget(rbExpand);
    options->addWidget(rbCollapse);
    options->addStretch();
    rightsLayout->addLayout(options);
    tvRights = new QTreeWidget(rightsPane);
    tvRights->setObjectName(QStringLiteral("tvRights"));
    tvRights->setAccessibleName(QStringLiteral("操作员权限"));
    tvRights->setHeaderHidden(true);
    tvRights->setColumnCount(1);
    rightsLayout->addWidget(tvRights, 1);
    splitter->addWidget(rightsPane);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 1);

    connect(btnAdd, &QPushButton::clicked, this, &TfrmUserManager::AddRecord);
    connect(btnEdit, &QPushButton::clicked, this, &TfrmUserManager::EditRecord);
    connect(btnDel, &QPushButton::clicked, this, &TfrmUserManager::DelRecord);
    connect(btnRefresh, &QPushButton::clicked, this, &TfrmUserManager::RefreshRecord);
    connect(btnSaveRights, &QPushButton::clicked, this, &TfrmUserManager::SaveRights);
    connect(btnSelectAll, &QPushButton::clicked, this, &TfrmUserManager::SelectAll);
    connect(btnClearAll, &QPushButton::clicked, this, &TfrmUserManager::ClearAll);
    connect(btnExit, &QPushButton::clicked, this, &QWidget::close);
    connect(rbExpand, &QRadioButton::clicked, tvRights, &QTreeView::expandAll);
    connect(rbCollapse, &QRadioButton::clicked, tvRights, &QTreeView::collapseAll);
    // Every change of the current row rebuilds the tree, so unsaved ticks are lost when another
    // operator is selected.
    connect(grid, &TDataGrid::currentRowChanged, this, [this] { loadTree(); });
    // The double click edits only while "修改" may be used.
    connect(grid, &TDataGrid::rowDoubleClicked, this, [this] {
        if (btnEdit->isEnabled())
            EditRecord();
    });
}

void TfrmUserManager::showEvent(QShowEvent* event)
{
    // The base handler runs first. The shown_ flag makes the rights setup and the first load
    // happen only once, even if the window is hidden and shown again.
    TfrmBase::showEvent(event);
    if (shown_)
        return;
    shown_ = true;
    // ModuleIfTrue runs before the list opens, so it has taken effect before the first row's tree
    // loads.
    ModuleIfTrue(dm_, QStringLiteral("mmOperMan"), this);
    openList();
}

bool TfrmUserManager::openList(const QString& code)
{
    try {
        users_.open(dm_.db());
    } catch (const std::exception& e) {
        // The grid is refreshed even when opening fails, and the method returns false after the
        // error message.
        grid->refresh();
        ShowError(errorText(e));
        return false;
    }
    grid->refresh(); // makes the first row current, which loads its tree
    // The refresh has already made row 0 current. Only a later row needs setting; an unknown code
    // (-1) leaves the first row current.
    const int row = code.isEmpty() ? -1 : rowOf(code);
    if (row > 0)
        grid->setCurrentRow(row);
    return true;
}

int TfrmUserManager::rowOf(const QString& code) const
{
    // Both codes are trimmed, so padded stored codes still match. The first match wins.
    for (int i = 0; i < users_.rowCount(); ++i)
        if (users_.row(i)[u"USERCODE"].toString().trimmed() == code.trimmed())
            return i;
    return -1;
}

std::optional<TfrmUserManager::Selected> TfrmUserManager::selected() const
{
    const int row = grid->currentRow();
    // Returns nullopt when the data set is closed, there is no current row, or the row is past the
    // end. Callers treat that as "nothing selected".
    if (!users_.isOpen() || row < 0 || row >= users_.rowCount())
        return std::nullopt;
    const fb::Row& r = users_.row(row);
    return Selected{r[u"USERCODE"].toString().trimmed(), r[u"USERNAME"].toString().trimmed()};
}

QTreeWidgetItem* TfrmUserManager::nodeOf(int mainKey) const
{
    // Searches every node depth-first and returns the first one with the main key, or nullptr if
    // there is none.
    for (QTreeWidgetItemIterator it(tvRights); *it; ++it)
        if ((*it)->data(0, MainKeyRole).toInt() == mainKey)
            return *it;
    return nullptr;
}

void TfrmUserManager::loadTree()
{
    // The tree is cleared first, so a missing selection or a failed load leaves it empty.
    tvRights->clear();
    const auto op = selected();
    if (!op)
        return;
    std::vector<OperatorAdmin::RightItem> items;
    {
        // The inner block closes the wait window before an error message appears or the tree is
        // built.
        WaitWindow wait(QStringLiteral("正在载入数据，请稍后......"));
        try {
            items = OperatorAdmin::loadRights(dm_, op->code);
        } catch (const std::exception& e) {
            ShowError(errorText(e));
            return;
        }
    }
    QHash<int, QTreeWidgetItem*> nodes;
    for (const OperatorAdmin::RightItem& r : items) {
        QTreeWidgetItem* parent = nullptr;
        // An up-key of 0 marks a top-level node. A parent must come before its children in items;
        // a child listed before its parent is dropped.
        if (r.upKey != 0) {
            parent = nodes.value(r.upKey, nullptr);
            if (!parent)
                continue; // a module whose parent is missing has no place in the tree
        }
        auto* node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tvRights);
        node->setText(0, r.chName);
        node->setData(0, MainKeyRole, r.mainKey);
        node->setData(0, UpKeyRole, r.upKey);
        node->setData(0, IfFormRole, r.ifForm);
        // Ticking a node leaves its parent and children as they are.
        node->setFlags((node->flags() | Qt::ItemIsUserCheckable) & ~Qt::ItemIsAutoTristate);
        node->setCheckState(0, r.allowed ? Qt::Checked : Qt::Unchecked);
        nodes.insert(r.mainKey, node);
    }
    // New nodes start collapsed, so the radio choice is applied again after each load.
    applyExpansion();
}

void TfrmUserManager::applyExpansion()
{
    if (rbExpand->isChecked())
        tvRights->expandAll();
    else
        tvRights->collapseAll();
}

void TfrmUserManager::setAllTicks(bool allowed)
{
    // The iterator reaches every node at every depth, group nodes included.
    for (QTreeWidgetItemIterator it(tvRights); *it; ++it)
        (*it)->setCheckState(0, allowed ? Qt::Checked : Qt::Unchecked);
}

void TfrmUserManager::AddRecord()
{
    TfrmEditUser dialog(dm_, this);
    dialog.AddRecord();
    // Once the dialog is accepted, the list reopens and selects the new operator by the code the
    // dialog reports.
    if (dialog.ShowMe())
        openList(dialog.FCode);
}

void TfrmUserManager::EditRecord()
{
    const auto op = selected();
    if (!op) {
        ShowWarning(QStringLiteral("请选中表格中的操作员。"));
        return;
    }
    const QString refusal = OperatorAdmin::editRefusal(currentOperator(), op->code);
    if (!refusal.isEmpty()) {
        ShowWarning(refusal);
        return;
    }
    TfrmEditUser dialog(dm_, this);
    // If the dialog cannot load the operator, EditRecord returns false and no dialog is shown.
    if (dialog.EditRecord(op->code) && dialog.ShowMe())
        openList(op->code);
}

void TfrmUserManager::DelRecord()
{
    const auto op = selected();
    if (!op) {
        ShowWarning(QStringLiteral("请选择一个操作员。"));
        return;
    }
    const QString refusal = OperatorAdmin::deleteRefusal(currentOperator(), op->code);
    if (!refusal.isEmpty()) {
        ShowWarning(refusal);
        return;
    }
    if (!AskYesNo(QStringLiteral("确定要从系统中删除操作员：") + op->name + QStringLiteral(" 吗？")))
        return;
    try {
        OperatorAdmin::deleteOperator(dm_, op->code);
    } catch (const std::exception&) {
        ShowError(QStringLiteral("删除失败，请重试。"));
        return;
    }
    ShowInfo(QStringLiteral("已成功删除该操作员。"));
    // The list reopens without a code, so the first row becomes current.
    openList();
}

void TfrmUserManager::RefreshRecord()
{
    const auto op = selected();
    // Refreshing keeps the same operator selected, found by code.
    openList(op ? op->code : QString());
}

void TfrmUserManager::SaveRights()
{
    const auto op = selected();
    // With no selection, nothing happens and no message is shown.
    if (!op)
        return;
    const QString refusal = OperatorAdmin::saveRightsRefusal(currentOperator(), op->code);
    if (!refusal.isEmpty()) {
        ShowWarning(refusal);
        return;
    }
    if (!AskYesNo(QStringLiteral("确定要更改操作员：") + op->name + QStringLiteral(" 的权限吗？")))
        return;
    std::vector<OperatorAdmin::RightTick> ticks;
    // Every node, group nodes included, adds one pair of main key and tick, in tree order.
    for (QTreeWidgetItemIterator it(tvRights); *it; ++it)
        ticks.push_back({(*it)->data(0, MainKeyRole).toInt(), (*it)->checkState(0) == Qt::Checked});
    try {
        OperatorAdmin::saveRights(dm_, op->code, ticks);
    } catch (const std::exception&) {
        ShowError(QStringLiteral("保存操作员权限失败，请重试。"));
        return;
    }
    ShowInfo(QStringLiteral("操作员权限已分配成功，该操作员在下次登陆系统后设置方可生效。"));
}

void TfrmUserManager::SelectAll()
{
    const auto op = selected();
    if (!op)
        return;
    const QString refusal = OperatorAdmin::selectAllRefusal(currentOperator(), op->code);
    if (!refusal.isEmpty()) {
        ShowWarning(refusal);
        return;
    }
    // This only changes the ticks in the tree. Nothing is stored until "保存权限" is used.
    setAllTicks(true);
}

void TfrmUserManager::ClearAll()
{
    const auto op = selected();
    if (!op)
        return;
    const QString refusal = OperatorAdmin::clearAllRefusal(currentOperator(), op->code);
    if (!refusal.isEmpty()) {
        ShowWarning(refusal);
        return;
    }
    setAllTicks(false);
}
