/*
 * Builds the master-data list screens. The record toolbar is wired to virtual operations that a
 * concrete list overrides, and a pop-up menu repeats those buttons. The search variant adds a
 * field/keyword panel above the grid. That panel's combo is filled from FillSearchFields into
 * fields_, whose positions match the combo's items. searchClicked turns the chosen field, the
 * typed key and the exactness into a condition through ListSearch::keywordCondition, and hands
 * that condition to RefreshRecord.
 */
#include "framework/UnitBaseBaseInfoManager.h"

#include "common/Common.h"
#include "common/UiHost.h"
#include "data/UnitDm.h"
#include "framework/DataGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

TfrmBaseBaseInfoManager::TfrmBaseBaseInfoManager(Tdm& dm, QWidget* parent) : TfrmBaseManager(dm, parent)
{
    btnClass = addToolButton(QStringLiteral("分类操作"), "btnClass");
    btnAdd = addToolButton(QStringLiteral("    新增    "), "btnAdd");
    btnEdit = addToolButton(QStringLiteral("修改"), "btnEdit");
    btnDel = addToolButton(QStringLiteral("删除"), "btnDel");
    btnView = addToolButton(QStringLiteral("查看"), "btnView");
    btnRefresh = addToolButton(QStringLiteral("刷新"), "btnRefresh");
    btnExport = addToolButton(QStringLiteral("导出"), "btnExport");
    btnPrint = addToolButton(QStringLiteral("打印"), "btnPrint");
    btnMore = addMoreButton();
    btnExit = addToolButton(QStringLiteral("退出"), "btnExit");
    toolbar()->addStretch();
    // 查看 and 打印 stay hidden until a subclass shows them; subclasses may also relabel 打印.
    btnView->hide();
    btnPrint->hide();
    btnPrint->setEnabled(false);

    connect(btnClass, &QPushButton::clicked, this, [this] { ClassRecord(); });
    connect(btnAdd, &QPushButton::clicked, this, [this] { AddRecord(); });
    connect(btnEdit, &QPushButton::clicked, this, [this] { EditRecord(); });
    connect(btnDel, &QPushButton::clicked, this, [this] { DelRecord(); });
    connect(btnView, &QPushButton::clicked, this, [this] { ViewRecord(); });
    // An empty string means no WHERE clause, so every record is reloaded.
    connect(btnRefresh, &QPushButton::clicked, this, [this] { RefreshRecord(QString()); });
    connect(btnExport, &QPushButton::clicked, this, [this] { ToExcel(grid, windowTitle().trimmed()); });
    connect(btnPrint, &QPushButton::clicked, this, [this] { PrintRecord(); });
    connect(btnExit, &QPushButton::clicked, this, &QWidget::close);

    // Menu items appear in the order listed, each bound to the toolbar button whose availability
    // runIfAvailable checks.
    popup = buildPopup({{"新增记录", btnAdd},
                        {"修改记录", btnEdit},
                        {"删除记当", btnDel},
                        {"查看记录", btnView},
                        {"刷新记录", btnRefresh},
                        {nullptr, nullptr},
                        {"导出EXCEL文件", btnExport},
                        {"打印报表", btnPrint},
                        {nullptr, nullptr},
                        {"关闭当前窗口", btnExit}},
                       &TfrmBaseManager::runIfAvailable);
    // A double click edits rather than views, and only while 修改 is available.
    connect(grid, &TDataGrid::rowDoubleClicked, this, [this] { runIfAvailable(btnEdit); });
}

TfrmBaseBaseInfoLeftManager::TfrmBaseBaseInfoLeftManager(Tdm& dm, QWidget* parent) : TfrmBaseBaseInfoManager(dm, parent)
{
    auto* panel = new QHBoxLayout;
    // The label is the field's buddy, so its text also serves as the field's accessible name.
    auto caption = [this, panel](const QString& text, QWidget* field) {
        auto* label = new QLabel(text, this);
        label->setBuddy(field);
        field->setAccessibleName(text.trimmed());
        panel->addWidget(label);
        panel->addWidget(field);
    };
    cbbField = new QComboBox(this);
    cbbField->setObjectName(QStringLiteral("cbbField"));
    // Not editable, so the current index always comes from the list and can be used to index
    // fields_.
    cbbField->setEditable(false);
    cbbField->setMinimumWidth(120);
    edtKey = new QLineEdit(this);
    edtKey->setObjectName(QStringLiteral("edtKey"));
    chkExact = new QCheckBox(QStringLiteral("精确查询"), this);
    chkExact->setObjectName(QStringLiteral("chkExact"));
    btnSearch = new QPushButton(QStringLiteral("查找(&S)"), this);
    btnSearch->setObjectName(QStringLiteral("btnSearch"));
    btnSearch->setAutoDefault(false);
    caption(QStringLiteral("查询字段 "), cbbField);
    caption(QStringLiteral("查询内容"), edtKey);
    panel->addWidget(chkExact);
    panel->addWidget(btnSearch);
    panel->addStretch();
    content()->addLayout(panel);
    content()->addWidget(grid, 1);
    connect(btnSearch, &QPushButton::clicked, this, &TfrmBaseBaseInfoLeftManager::searchClicked);
    connect(edtKey, &QLineEdit::returnPressed, this, &TfrmBaseBaseInfoLeftManager::searchClicked);
    // Called during the base constructor, so the virtual FillSearchFields reaches only this
    // class's empty version. A subclass fills the list by calling dropDownFields again once it is
    // constructed.
    dropDownFields();
}

TFieldObj TfrmBaseBaseInfoLeftManager::searchField(const QString& table, const QString& column,
                                                   const QString& caption) const
{
    // The column is upper-cased before it is matched against FFIELDNAME, so "SpCode" looks up
    // "SPCODE".
    const QString filter = QStringLiteral("FTABLENAME=") + QuotedStr(table) + QStringLiteral(" AND FFIELDNAME=")
                           + QuotedStr(column.toUpper());
    // The entry keeps the column as given; the caption comes from GetFieldInfoOnlyOne, trimmed.
    return {column, dm_.GetFieldInfoOnlyOne(caption, filter).trimmed()};
}

void TfrmBaseBaseInfoLeftManager::dropDownFields()
{
    fields_.clear();
    FillSearchFields(fields_);
    cbbField->clear();
    for (const TFieldObj& f : fields_)
        cbbField->addItem(f.FChName);
    // Index -1 leaves no field chosen, so the first search asks for one.
    cbbField->setCurrentIndex(-1);
}

void TfrmBaseBaseInfoLeftManager::searchClicked()
{
    const int index = cbbField->currentIndex();
    // This guard covers both -1 (nothing chosen) and an index beyond a list that was refilled
    // shorter.
    if (index < 0 || index >= static_cast<int>(fields_.size())) {
        ShowInfo(QStringLiteral("请选择查询字段。"));
        // The drop-down opens so the user can pick a field right away.
        cbbField->showPopup();
        return;
    }
    SearchByField(fields_[index], edtKey->text().trimmed(), chkExact->isChecked());
}

void TfrmBaseBaseInfoLeftManager::SearchByField(const TFieldObj& field, const QString& key, bool exact)
{
    // When keywordCondition returns no condition, the grid is left as it is.
    if (const auto condition = ListSearch::keywordCondition(field, key, exact))
        RefreshRecord(*condition);
}
