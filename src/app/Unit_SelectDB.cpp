/*
 * Account set selection window shown before login. openCatalogue connects to the catalogue for the
 * configured connection kind and fills the grid through loadList. The buttons create, delete,
 * protect or build a demo account set through AccountSets and reload the list afterwards. Choosing
 * a row stores its name in the shared AppContext and sets canLogin_. done drops the catalogue
 * connection whenever the window closes without that flag.
 */
#include "app/Unit_SelectDB.h"

#include "framework/FormWidgets.h"

#include "app/Unit_AddDB.h"
#include "app/Unit_NetConfig.h"
#include "app/Unit_YunConfig.h"
#include "common/UiHost.h"
#include "data/fb/Error.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TfrmSelectDB::TfrmSelectDB(AppContext& app, QWidget* parent) : TfrmBase(parent), app_(app)
{
    setObjectName(QStringLiteral("frmSelectDB"));
    setWindowTitle(QStringLiteral("账套文件管理"));

    grid = new QTableWidget(0, 3, this);
    grid->setObjectName(QStringLiteral("DBGrid"));
    grid->setAccessibleName(QStringLiteral("账套列表"));
    grid->setHorizontalHeaderLabels(
        {QStringLiteral("账套名称"), QStringLiteral("建立时间"), QStringLiteral("账套说明")});
    grid->setColumnWidth(0, 100);
    grid->setColumnWidth(1, 110);
    grid->setColumnWidth(2, 230);
    grid->verticalHeader()->setDefaultSectionSize(25);
    grid->verticalHeader()->hide();
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Double-clicking any cell does the same as the login button, including its checks.
    connect(grid, &QTableWidget::cellDoubleClicked, this, [this] { loginClicked(); });

    btnLogin = makeButton(QStringLiteral("登陆账套"), "btnLogin", this);
    btnAdd = makeButton(QStringLiteral("建立账套"), "btnAdd", this);
    btnDel = makeButton(QStringLiteral("删除账套"), "btnDel", this);
    btnPwd = makeButton(QStringLiteral("账套密码"), "btnPwd", this);
    btnDemo = makeButton(QStringLiteral("建立演示账套"), "btnDemo", this);
    btnDemo->setToolTip(QStringLiteral("建立一个有一年业务数据的演示账套，不影响已有的账套"));
    connect(btnLogin, &QPushButton::clicked, this, &TfrmSelectDB::loginClicked);
    connect(btnAdd, &QPushButton::clicked, this, &TfrmSelectDB::addClicked);
    connect(btnDel, &QPushButton::clicked, this, &TfrmSelectDB::deleteClicked);
    connect(btnPwd, &QPushButton::clicked, this, &TfrmSelectDB::passwordClicked);
    connect(btnDemo, &QPushButton::clicked, this, &TfrmSelectDB::demoClicked);

    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {btnLogin, btnAdd, btnDel, btnPwd})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(btnDemo);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(grid, 1);
    layout->addLayout(buttons);
    resize(620, 360);

    // Account sets on a server are managed on the server.
    const bool local = app_.dbType == SysSettings::DbLocal;
    btnAdd->setVisible(local);
    btnDel->setVisible(local);
    btnPwd->setVisible(local);
    btnDemo->setVisible(local);
}

bool TfrmSelectDB::openCatalogue()
{
    // Reset first, so a failed open never leaves an earlier login permission in place.
    canLogin_ = false;
    if (app_.dbType != SysSettings::DbLocal && app_.dbType != SysSettings::DbLanServer
        && app_.dbType != SysSettings::DbCloud) {
        ShowWarning(QStringLiteral("没有该软件连接类型"));
        return false;
    }
    try {
        app_.catalogue = AccountSets::openCatalogue(app_);
    } catch (const fb::Error& e) {
        // The catalogue is replaced by an empty database object, so no half-opened connection
        // stays in the context.
        app_.catalogue = fb::Database();
        ShowWarning(e.message());
        // The address or key can be corrected for the next start.
        if (app_.dbType == SysSettings::DbLanServer) {
            TfrmNetConfig config(app_.programDir, this);
            uiHost().runModal(config);
        } else if (app_.dbType == SysSettings::DbCloud) {
            TfrmYunConfig config(app_.programDir, this);
            uiHost().runModal(config);
        }
        return false;
    }
    loadList();
    return true;
}

void TfrmSelectDB::loadList()
{
    WaitWindow wait(QStringLiteral("正在载入账套，请稍后......"));
    rows_.clear();
    listOpen_ = false;
    try {
        rows_ = AccountSets::list(app_.catalogue, app_);
        listOpen_ = true;
    } catch (const fb::Error& e) {
        ShowError(QStringLiteral("读取账套管理文件失败。") + e.message());
    }
    // After a read error rows_ is empty, so the grid is emptied rather than showing stale rows.
    // listOpen_ stays false, so login is refused.
    grid->setRowCount(static_cast<int>(rows_.size()));
    for (int i = 0; i < grid->rowCount(); ++i) {
        const AccountSetRow& r = rows_[i];
        grid->setItem(i, 0, new QTableWidgetItem(r.name));
        grid->setItem(i, 1, new QTableWidgetItem(r.date.toString(QStringLiteral("yyyy-MM-dd"))));
        grid->setItem(i, 2, new QTableWidgetItem(r.note));
    }
    if (!rows_.empty())
        selectRow(0);
}

const AccountSetRow* TfrmSelectDB::currentRow() const
{
    const int row = grid->currentRow();
    // Grid rows and rows_ indexes match one to one because loadList fills both from the same
    // vector.
    if (row < 0 || row >= static_cast<int>(rows_.size()))
        return nullptr;
    return &rows_[row];
}

void TfrmSelectDB::selectRow(int row)
{
    grid->setCurrentCell(row, 0);
}

void TfrmSelectDB::loginClicked()
{
    // Refuses both a list that failed to load and one that loaded with no rows.
    if (!listOpen_ || rows_.empty()) {
        ShowError(QStringLiteral("当前没有账套信息，不能进入系统。"));
        return;
    }
    const AccountSetRow* row = currentRow();
    if (!row || row->name.trimmed().isEmpty()) {
        ShowWarning(QStringLiteral("请选择一个账套。"));
        return;
    }
    app_.serverDataDir = app_.serverDataDir.trimmed();
    app_.accountSetName = row->name.trimmed();
    // Set before accept, so that done keeps the catalogue connection.
    canLogin_ = true;
    accept();
}

void TfrmSelectDB::addClicked()
{
    TfrmAddDB dialog(app_.catalogue, app_, this);
    uiHost().runModal(dialog);
    loadList();
}

void TfrmSelectDB::deleteClicked()
{
    // With no rows, a null row goes to AccountSets::remove. The list is reloaded only when that
    // call returns true.
    if (AccountSets::remove(app_.catalogue, app_, rows_.empty() ? nullptr : currentRow()))
        loadList();
}

void TfrmSelectDB::passwordClicked()
{
    if (AccountSets::changePassword(app_.catalogue, app_, rows_.empty() ? nullptr : currentRow()))
        loadList();
}

void TfrmSelectDB::demoClicked()
{
    const QStringList before = [this] {
        QStringList names;
        for (const AccountSetRow& r : rows_)
            names << r.name;
        return names;
    }();
    // A false result leaves the list and the selection as they were. The names taken before
    // creation let the new set be found afterwards.
    if (!AccountSets::createDemo(app_.catalogue, app_, QDate::currentDate()))
        return;
    // Reloading refreshes rows_. The loop below selects each name that was not there before, so
    // with several new names the last one stays selected.
    loadList();
    // the new set is the one the list did not have
    for (size_t i = 0; i < rows_.size(); ++i)
        if (!before.contains(rows_[i].name))
            selectRow(static_cast<int>(i));
}

void TfrmSelectDB::done(int result)
{
    // Leaving without entering an account set ends the program; the
    // catalogue connection goes with it.
    if (!canLogin_)
        app_.catalogue = fb::Database();
    TfrmBase::done(result);
}
