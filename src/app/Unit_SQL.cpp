/*
 * Administrator window that runs a typed or loaded SQL text against the open database. Execute
 * picks between two kinds of command. A query puts its rows into the form's own DataSet, which the
 * result grid shows. An update command only reports success. Both run behind a wait window and
 * report database errors as warnings. Exit closes the result set before the dialog goes.
 */
#include "app/Unit_SQL.h"

#include "app/SqlTool.h"
#include "common/UiHost.h"
#include "data/AppContext.h"
#include "data/fb/Error.h"
#include "framework/DataGrid.h"
#include "framework/FormWidgets.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QVBoxLayout>

#include <exception>

TfrmSQL::TfrmSQL(Tdm& dm, QWidget* parent) : TfrmBase(parent), dm_(dm)
{
    setObjectName(QStringLiteral("frmSQL"));
    setWindowTitle(QStringLiteral("SQL脚本维护工具"));
    resize(800, 600);

    memSQL_ = new QPlainTextEdit(this);
    memSQL_->setObjectName(QStringLiteral("memSQL"));
    memSQL_->setAccessibleName(QStringLiteral("SQL命令"));

    rbQuery_ = new QRadioButton(QStringLiteral("查询命令"), this);
    rbQuery_->setObjectName(QStringLiteral("rbQuery"));
    rbUpdate_ = new QRadioButton(QStringLiteral("更新命令"), this);
    rbUpdate_->setObjectName(QStringLiteral("rbUpdate"));
    auto* kinds = new QButtonGroup(this);
    kinds->addButton(rbQuery_);
    kinds->addButton(rbUpdate_);
    // The two radio buttons share one group, so only one is checked at a time; update is the
    // starting choice.
    rbUpdate_->setChecked(true);

    btnExecute_ = makeButton(QStringLiteral("执行"), "btnExecute", this);
    btnLoad_ = makeButton(QStringLiteral("载入SQL文件"), "btnLoad", this);
    btnClear_ = makeButton(QStringLiteral("清空命令"), "btnClear", this);
    btnExit_ = makeButton(QStringLiteral("退出"), "btnExit", this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(rbQuery_);
    buttons->addWidget(rbUpdate_);
    buttons->addStretch();
    for (QPushButton* b : {btnExecute_, btnLoad_, btnClear_, btnExit_})
        buttons->addWidget(b);

    grid_ = new TDataGrid(this);
    grid_->setObjectName(QStringLiteral("grdResult"));
    grid_->setCaption(QStringLiteral("查询结果"));
    // The grid is bound to result_ once. Later queries refill that same data set and only refresh
    // the grid.
    grid_->setDataSet(&result_);

    auto* top = new QWidget(this);
    auto* topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->addWidget(memSQL_);
    topLayout->addLayout(buttons);
    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(top);
    split->addWidget(grid_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(split);

    connect(btnExecute_, &QPushButton::clicked, this, &TfrmSQL::btnExecuteClick);
    connect(btnLoad_, &QPushButton::clicked, this, &TfrmSQL::btnLoadClick);
    connect(btnClear_, &QPushButton::clicked, memSQL_, &QPlainTextEdit::clear);
    connect(btnExit_, &QPushButton::clicked, this, &TfrmSQL::exit);
}

QString TfrmSQL::fileFilter()
{
    return QStringLiteral("*.txt|*.txt|*.sql|*.sql");
}

void TfrmSQL::btnExecuteClick()
{
    const QString sql = memSQL_->toPlainText().trimmed();
    if (sql.isEmpty()) {
        ShowWarning(QStringLiteral("SQL命令不能为空。"));
        memSQL_->setFocus();
        return;
    }
    // The checked radio button decides the kind of command; the text itself is not inspected here.
    if (rbQuery_->isChecked())
        runQuery(sql);
    else
        runUpdate();
}

void TfrmSQL::runQuery(const QString& sql)
{
    try {
        // The wait window lives only inside the try block, so it is gone before any message box
        // appears.
        WaitWindow wait(QStringLiteral("正在执行SQL命令..."));
        SqlTool::runQuery(dm_, sql, result_);
    } catch (const fb::Error& e) {
        ShowWarning(QStringLiteral("查询失败：") + e.message());
        return;
    }
    // Columns from the previous result are dropped before the refresh, then the widths are fitted
    // to the new rows.
    grid_->clearColumns();
    grid_->refresh();
    grid_->AutoFitColumns();
}

void TfrmSQL::runUpdate()
{
    try {
        WaitWindow wait(QStringLiteral("正在执行SQL命令..."));
        // The update takes the untrimmed editor text through SqlTool::updateCommand, not the
        // trimmed string that was checked for emptiness.
        SqlTool::runUpdate(dm_, SqlTool::updateCommand(memSQL_->toPlainText()));
    } catch (const fb::Error& e) {
        ShowWarning(QStringLiteral("更新失败：") + e.message());
        return;
    }
    ShowInfo(QStringLiteral("更新成功。"));
}

void TfrmSQL::btnLoadClick()
{
    const QString file = uiHost().askOpenFile(QStringLiteral("载入SQL文件"), appContext().programDir, fileFilter());
    // An empty result from the file chooser leaves the editor untouched.
    if (file.isEmpty())
        return;
    try {
        memSQL_->setPlainText(SqlTool::readScriptFile(file));
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("载入SQL文件失败：") + QString::fromUtf8(e.what()));
    }
}

void TfrmSQL::exit()
{
    // Closing result_ and refreshing the grid leaves it with no rows before the dialog is
    // rejected.
    result_.close();
    grid_->refresh();
    reject();
}
