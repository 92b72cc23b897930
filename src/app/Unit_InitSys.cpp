/*
 * Empties chosen tables of the account set. Four radio choices are turned by
 * DataClearing::ticksFor into one tick per table. The advanced list is built from
 * DataClearing::tables() in the same order, so a row index, a tick index and a status index all
 * name the same table. Start asks for confirmation, requires at least one tick, runs
 * DataClearing::clear behind a wait window, then writes one status per row and reports the outcome
 * in a message. The advanced button switches both the list's visibility and the dialog's fixed
 * height.
 */
#include "app/Unit_InitSys.h"

#include "app/DataClearing.h"
#include "common/UiHost.h"
#include "framework/FormWidgets.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// The width stays the same in the collapsed and expanded sizes.
constexpr int kWidth = 680;
// Column 1 of the list; column 0 holds the description and the check box.
constexpr int kStatusColumn = 1;
} // namespace

TfrmInitSys::TfrmInitSys(Tdm& dm, QWidget* parent) : TfrmBase(parent), dm_(dm)
{
    setObjectName(QStringLiteral("frmInitSys"));
    setWindowTitle(QStringLiteral("系统初始化"));

    auto* box = new QGroupBox(this);
    box->setObjectName(QStringLiteral("rgChoice"));
    auto* grid = new QGridLayout(box);
    // The button id is the Choice value cast to int, and choose() casts it back, so the ids and
    // the enum must stay one and the same.
    const auto addChoice = [this, box](const QString& text, const char* name, DataClearing::Choice choice) {
        auto* radio = new QRadioButton(text, box);
        radio->setObjectName(QString::fromLatin1(name));
        radio->setAccessibleName(text);
        choices_->addButton(radio, static_cast<int>(choice));
        return radio;
    };
    // Must exist before the first addChoice call below, because the lambda adds each radio button
    // to choices_.
    choices_ = new QButtonGroup(this);
    rbAll_ = addChoice(QStringLiteral("全选"), "rbAll", DataClearing::Choice::All);
    rbNone_ = addChoice(QStringLiteral("全不选"), "rbNone", DataClearing::Choice::None);
    rbBusiness_ =
        addChoice(QStringLiteral("清空业务数据，保留基础资料"), "rbBusiness", DataClearing::Choice::BusinessData);
    rbAllData_ = addChoice(QStringLiteral("清空系统所有数据"), "rbAllData", DataClearing::Choice::AllData);
    auto* businessNote =
        new QLabel(QStringLiteral("说明：此项操作会清空销售送货单、收款单等，只保留基础资料信息"), box);
    businessNote->setObjectName(QStringLiteral("lblBusinessNote"));
    auto* allNote = new QLabel(QStringLiteral("说明：此项操作将清空所有系统数据，操作前请谨慎"), box);
    allNote->setObjectName(QStringLiteral("lblAllDataNote"));
    grid->addWidget(rbAll_, 0, 0);
    grid->addWidget(rbNone_, 0, 1);
    grid->addWidget(rbBusiness_, 1, 0);
    grid->addWidget(businessNote, 1, 1);
    grid->addWidget(rbAllData_, 2, 0);
    grid->addWidget(allNote, 2, 1);

    btnStart_ = makeButton(QStringLiteral("开始清除(&Y)"), "btnStart", this);
    btnAdvanced_ = makeButton(QStringLiteral("高级选项>>"), "btnAdvanced", this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnAdvanced_);
    buttons->addStretch();
    buttons->addWidget(btnStart_);

    lvTables_ = new QTreeWidget(this);
    lvTables_->setObjectName(QStringLiteral("lvTables"));
    lvTables_->setAccessibleName(QStringLiteral("高级选项"));
    lvTables_->setRootIsDecorated(false);
    lvTables_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvTables_->setHeaderLabels({QStringLiteral("表名描述"), QStringLiteral("状态")});
    // Rows follow the order of tables(), which ticked(), choose() and the status loop all rely on.
    for (const DataClearing::Table& t : DataClearing::tables()) {
        auto* item = new QTreeWidgetItem(lvTables_, {t.description, QString()});
        // The table name is kept out of sight under Qt::UserRole in column 0; only the description
        // is displayed.
        item->setData(0, Qt::UserRole, t.name);
        // Checkable but not editable, so single tables can be ticked or unticked while the text
        // stays fixed.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Unchecked);
    }
    lvTables_->header()->resizeSection(0, 360);
    // Starts hidden, to match the collapsed height set below.
    lvTables_->setVisible(false);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(box);
    layout->addLayout(buttons);
    layout->addWidget(lvTables_, 1);
    // A fixed size keeps the user from resizing; only btnAdvancedClick changes the height.
    setFixedSize(kWidth, kCollapsedHeight);

    // idClicked delivers the button id, which is the Choice value.
    connect(choices_, &QButtonGroup::idClicked, this, &TfrmInitSys::choose);
    connect(btnStart_, &QPushButton::clicked, this, &TfrmInitSys::btnStartClick);
    connect(btnAdvanced_, &QPushButton::clicked, this, &TfrmInitSys::btnAdvancedClick);
}

// Reads the column-0 check state of each top-level row, in row order.
std::vector<bool> TfrmInitSys::ticked() const
{
    std::vector<bool> flags;
    for (int i = 0; i < lvTables_->topLevelItemCount(); ++i)
        flags.push_back(lvTables_->topLevelItem(i)->checkState(0) == Qt::Checked);
    return flags;
}

// row must be an existing row of the list.
void TfrmInitSys::setTicked(int row, bool on)
{
    lvTables_->topLevelItem(row)->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
}

QString TfrmInitSys::statusOf(int row) const
{
    return lvTables_->topLevelItem(row)->text(kStatusColumn);
}

// Rows are set from the start of the list; if ticksFor returns fewer flags than there are rows,
// the remaining rows keep their ticks.
void TfrmInitSys::choose(int choice)
{
    const std::vector<bool> ticks = DataClearing::ticksFor(static_cast<DataClearing::Choice>(choice));
    for (int i = 0; i < static_cast<int>(ticks.size()); ++i)
        setTicked(i, ticks[i]);
}

// Toggles on the list's current visibility. For example, hidden gives the list shown at 680×603,
// and a second click gives it hidden at 680×198.
void TfrmInitSys::btnAdvancedClick()
{
    const bool expand = !lvTables_->isVisible();
    lvTables_->setVisible(expand);
    setFixedSize(kWidth, expand ? kExpandedHeight : kCollapsedHeight);
}

void TfrmInitSys::btnStartClick()
{
    if (!AskYesNo(QStringLiteral("是否真的要执行此操作，数据将不能再恢复，继续吗？")))
        return;
    const std::vector<bool> ticks = ticked();
    // No true flag means nothing is ticked, and nothing is cleared.
    if (std::find(ticks.cbegin(), ticks.cend(), true) == ticks.cend()) {
        ShowWarning(QStringLiteral("至少要选中一个项目。"));
        return;
    }
    // Statuses from an earlier run are wiped first, so that rows without a new status do not show
    // an old result.
    for (int i = 0; i < lvTables_->topLevelItemCount(); ++i)
        lvTables_->topLevelItem(i)->setText(kStatusColumn, QString());

    DataClearing::Outcome outcome;
    {
        // Scoped so the wait window closes before the statuses and the message appear.
        WaitWindow wait(QStringLiteral("正在清除数据，请稍候..."));
        // The last argument is true only while the business-data choice is selected, even if
        // single ticks were changed afterwards.
        outcome = DataClearing::clear(dm_, ticks, rbBusiness_->isChecked());
    }
    // One status is written per returned entry; rows beyond outcome.statuses keep the empty text
    // set above.
    for (int i = 0; i < static_cast<int>(outcome.statuses.size()); ++i)
        lvTables_->topLevelItem(i)->setText(kStatusColumn, DataClearing::statusText(outcome.statuses[i]));
    // Said in a message as well: the list with the statuses may be folded away.
    if (outcome.ok())
        ShowInfo(QStringLiteral("数据清除完成。"));
    else
        ShowError(QStringLiteral("数据清除失败，没有清除任何数据。错误信息：") + outcome.error);
}
