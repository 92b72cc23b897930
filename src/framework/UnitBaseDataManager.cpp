/*
 * Builds the bill-list screens. The bill toolbar, including 审核 and 去审, is wired to virtual
 * operations that a concrete list overrides. The pop-up menu and the double click act only through
 * an enabled button. CheckSKFKBill reports whether a receipt or payment line cites a bill. The
 * search variant adds a left page with year and month combos, date edits, a field and keyword,
 * exactness and bill-state radios. All of these feed one TSearchObj, search_, which search()
 * passes to the virtual SearchRecord. Year, month and state choices search at once. Dates, field
 * and keyword are read only when 查询 is pressed. Moving the bill grid's current row calls loadLines
 * for the second grid.
 */
#include "framework/UnitBaseDataManager.h"

#include "common/UiHost.h"
#include "data/UnitDm.h"
#include "data/fb/Statement.h"
#include "framework/DataGrid.h"
#include "framework/DateField.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

TfrmBaseDataManager::TfrmBaseDataManager(Tdm& dm, QWidget* parent) : TfrmBaseManager(dm, parent)
{
    btnAdd = addToolButton(QStringLiteral("    新建    "), "btnAdd");
    btnEdit = addToolButton(QStringLiteral("修改"), "btnEdit");
    btnDel = addToolButton(QStringLiteral("删除"), "btnDel");
    btnView = addToolButton(QStringLiteral("查看"), "btnView");
    btnRefresh = addToolButton(QStringLiteral("刷新"), "btnRefresh");
    btnExport = addToolButton(QStringLiteral("导出"), "btnExport");
    btnPrint = addToolButton(QStringLiteral("打印"), "btnPrint");
    btnConfir = addToolButton(QStringLiteral("审核"), "btnConfir");
    btnCancel = addToolButton(QStringLiteral("去审"), "btnCancel");
    btnMore = addMoreButton();
    btnExit = addToolButton(QStringLiteral("退出"), "btnExit");
    toolbar()->addStretch();

    connect(btnAdd, &QPushButton::clicked, this, [this] { AddRecord(); });
    connect(btnEdit, &QPushButton::clicked, this, [this] { EditRecord(); });
    connect(btnDel, &QPushButton::clicked, this, [this] { DelRecord(); });
    connect(btnView, &QPushButton::clicked, this, [this] { ViewRecord(); });
    connect(btnRefresh, &QPushButton::clicked, this, [this] { RefreshRecord(); });
    connect(btnExport, &QPushButton::clicked, this, [this] { ToExcel(grid, windowTitle().trimmed()); });
    connect(btnPrint, &QPushButton::clicked, this, [this] { PrintRecord(); });
    connect(btnConfir, &QPushButton::clicked, this, [this] { ConfirRecord(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { CancelRecord(); });
    connect(btnExit, &QPushButton::clicked, this, &QWidget::close);

    popup = buildPopup({{"新增单据", btnAdd},
                        {"修改单据", btnEdit},
                        {"删除单据", btnDel},
                        {"查看单据", btnView},
                        {"刷新单据", btnRefresh},
                        {nullptr, nullptr},
                        {"导出EXCEL文件", btnExport},
                        {"打印报表", btnPrint},
                        {nullptr, nullptr},
                        {"审核当前单据", btnConfir},
                        {"去审当前单据", btnCancel},
                        {nullptr, nullptr},
                        {"关闭当前窗口", btnExit}},
                       &TfrmBaseManager::runIfEnabled);
    // A double click views the bill, and only while 查看 is enabled.
    connect(grid, &TDataGrid::rowDoubleClicked, this, [this] { runIfEnabled(btnView); });
    grid->setMarkUnconfirmed(true);
}

bool TfrmBaseDataManager::CheckSKFKBill(const QString& sBillCode)
{
    // The transaction is read-only because the check only reads SKFKBILL_2.
    fb::Transaction tr(dm_.db(), fb::TransactionOptions().setAccess(fb::Access::ReadOnly));
    // FIRST 1 stops at the first matching line, since only existence matters. The code is trimmed
    // and passed as the bound parameter sCode.
    const bool used =
        fb::queryOne(tr, QStringLiteral("SELECT FIRST 1 BusBillCode FROM SKFKBILL_2 WHERE BusBillCode=:sCode"),
                     {{QStringLiteral("sCode"), sBillCode.trimmed()}})
            .has_value();
    tr.commit();
    return used;
}

TfrmBaseDataLeftManager::TfrmBaseDataLeftManager(Tdm& dm, QWidget* parent) : TfrmBaseDataManager(dm, parent)
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("pnlSearch"));
    page->setAccessibleName(QStringLiteral("查询信息"));
    auto* form = new QFormLayout(page);
    // The lambda captures page and form by reference. It is used only inside this constructor,
    // while both locals exist.
    auto field = [&](const QString& caption, QWidget* w, const char* name) {
        w->setObjectName(QLatin1String(name));
        w->setAccessibleName(caption.trimmed());
        auto* label = new QLabel(caption, page);
        label->setBuddy(w);
        form->addRow(label, w);
    };
    cbbYear = new QComboBox(page);
    cbbYear->addItems(ListSearch::kYearEntries);
    cbbMonth = new QComboBox(page);
    cbbMonth->addItems(ListSearch::monthEntries());
    dtpBegin = new DateField(page);
    dtpEnd = new DateField(page);
    // Both date edits show dates as yyyy-MM-dd and open a calendar.
    for (QDateEdit* d : {dtpBegin, dtpEnd}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
    }
    cbbField = new QComboBox(page);
    edtKey = new QLineEdit(page);
    field(QStringLiteral("年份"), cbbYear, "cbbYear");
    field(QStringLiteral("月份"), cbbMonth, "cbbMonth");
    field(QStringLiteral("开始日期 "), dtpBegin, "dtpBegin");
    field(QStringLiteral("结束日期"), dtpEnd, "dtpEnd");
    field(QStringLiteral("查询字段 "), cbbField, "cbbField");
    field(QStringLiteral("查询内容"), edtKey, "edtKey");
    chkExact = new QCheckBox(QStringLiteral("确精查询"), page);
    chkExact->setObjectName(QStringLiteral("chkExact"));
    btnSearch = new QPushButton(QStringLiteral("查询(&S)"), page);
    btnSearch->setObjectName(QStringLiteral("btnSearch"));
    btnSearch->setAutoDefault(false);
    form->addRow(chkExact);
    form->addRow(btnSearch);
    auto* options = new QGroupBox(QStringLiteral("选项"), page);
    auto* optionsLayout = new QVBoxLayout(options);
    rbConfirmed = new QRadioButton(QStringLiteral("已审核单据"), options);
    rbConfirmed->setObjectName(QStringLiteral("rbConfirmed"));
    rbUnconfirmed = new QRadioButton(QStringLiteral("未审核单据"), options);
    rbUnconfirmed->setObjectName(QStringLiteral("rbUnconfirmed"));
    rbAll = new QRadioButton(QStringLiteral("全部单据"), options);
    rbAll->setObjectName(QStringLiteral("rbAll"));
    // 全部单据 is checked at first, matching the initial search over every bill.
    rbAll->setChecked(true);
    for (QRadioButton* r : {rbConfirmed, rbUnconfirmed, rbAll})
        optionsLayout->addWidget(r);
    form->addRow(options);

    lineGrid = new TDataGrid(this);
    lineGrid->setObjectName(QStringLiteral("DBGridLines"));
    auto* grids = new QSplitter(Qt::Vertical, this);
    grids->addWidget(grid);
    grids->addWidget(lineGrid);
    auto* body = new QHBoxLayout;
    body->addWidget(page);
    body->addWidget(grids, 1);
    content()->addLayout(body);

    connect(btnSearch, &QPushButton::clicked, this, &TfrmBaseDataLeftManager::searchClicked);
    // textActivated fires only on a user's choice. Setting the current text at the end of this
    // constructor therefore starts no search.
    connect(cbbYear, &QComboBox::textActivated, this, &TfrmBaseDataLeftManager::yearChosen);
    connect(cbbMonth, &QComboBox::textActivated, this, &TfrmBaseDataLeftManager::monthChosen);
    // 已审核单据 maps to bsComfir, 未审核单据 to bsCancel and 全部单据 to bsAll. Clicking any of them searches
    // at once.
    connect(rbConfirmed, &QRadioButton::clicked, this, [this] { stateChosen(TBillState::bsComfir); });
    connect(rbUnconfirmed, &QRadioButton::clicked, this, [this] { stateChosen(TBillState::bsCancel); });
    connect(rbAll, &QRadioButton::clicked, this, [this] { stateChosen(TBillState::bsAll); });
    // Each change of the bill grid's current row reloads the line grid for that row.
    connect(grid, &TDataGrid::currentRowChanged, this, [this](int row) { loadLines(row); });

    // The initial period is the month of dm_.today(). The date edits then show it.
    search_ = TSearchObj::currentMonth(dm_.today());
    showDates();
    // The combos show 今年 and the current month so that they agree with the initial dates.
    cbbYear->setCurrentText(QStringLiteral("今年"));
    cbbMonth->setCurrentText(ListSearch::monthEntryOf(dm_.today()));
}

void TfrmBaseDataLeftManager::showDates()
{
    dtpBegin->setDate(search_.FBeginDate);
    dtpEnd->setDate(search_.FEndDate);
}

void TfrmBaseDataLeftManager::startSearch()
{
    // The field list is filled here rather than in a constructor. A base constructor's call to
    // FillComboBoxField would reach only the empty base version.
    dropDownFields();
    search();
}

void TfrmBaseDataLeftManager::dropDownFields()
{
    fields_.clear();
    FillComboBoxField(fields_);
    cbbField->clear();
    for (const TFieldObj& f : fields_)
        cbbField->addItem(f.FChName);
    // Index -1 means no field is chosen. searchClicked then keeps whatever field search_ already
    // holds.
    cbbField->setCurrentIndex(-1);
}

void TfrmBaseDataLeftManager::search()
{
    // The wait window lives for the whole SearchRecord call.
    WaitWindow wait(QStringLiteral("正在查询，请稍后......"));
    SearchRecord(search_.FBeginDate, search_.FEndDate, search_.FFieldName, search_.FFieldValue, search_.FLike,
                 search_.FBs);
}

void TfrmBaseDataLeftManager::searchClicked()
{
    // The date edits are read only here. A year or month choice writes its dates into search_ and
    // then displays them in the edits.
    search_.FBeginDate = dtpBegin->date();
    search_.FEndDate = dtpEnd->date();
    const int index = cbbField->currentIndex();
    if (index >= 0 && index < static_cast<int>(fields_.size()))
        search_.FFieldName = fields_[index].FEnName; // without a choice the previous field stays
    search_.FFieldValue = edtKey->text().trimmed();
    // FLike is the inverse of the check box: unticked means a like search, ticked means an exact
    // match.
    search_.FLike = !chkExact->isChecked();
    search();
}

void TfrmBaseDataLeftManager::yearChosen(const QString& entry)
{
    // When applyYear returns false, search_ and the date edits stay as they were and no search
    // runs.
    if (!ListSearch::applyYear(search_, entry, dm_.today()))
        return;
    // The dates are shown before searching, so the edits display the period being searched.
    showDates();
    search();
}

void TfrmBaseDataLeftManager::monthChosen(const QString& entry)
{
    if (!ListSearch::applyMonth(search_, entry))
        return;
    showDates();
    search();
}

void TfrmBaseDataLeftManager::stateChosen(TBillState state)
{
    // Only the state changes. Dates, field and key stay as last searched, and edits typed since
    // then are not read.
    search_.FBs = state;
    search();
}
