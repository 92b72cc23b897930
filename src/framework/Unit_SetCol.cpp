/*
 * Lets the user choose which columns of a TDataGrid show and, where the screen allows it, rename
 * their captions, which are then stored in SYSFIELDINFO. fill copies the grid's columns in visual
 * order into a three-column table: a check box, the caption and the hidden field name. ShowMe runs
 * fill and then shows the dialog modally. saveClicked applies the check boxes to the grid by field
 * name; if the rename button is showing, it also writes every caption in one transaction and
 * mirrors them in dm_.captions(). fill must run before saveClicked, because saveClicked relies on
 * the grid_ and flag_ that fill sets.
 */
#include "framework/Unit_SetCol.h"

#include "framework/FormWidgets.h"

#include "common/ErrorText.h"
#include "common/UiHost.h"
#include "data/DataSet.h"
#include "data/UnitDm.h"
#include "data/fb/Statement.h"
#include "framework/DataGrid.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// Column order of the list. FieldColumn holds the grid's field name and is hidden, so saving
// matches entries by field, not by the caption the user may have changed.
enum Column { ShowColumn, NameColumn, FieldColumn };
}

TfrmSetCol::TfrmSetCol(Tdm& dm, QWidget* parent) : TfrmBase(parent), dm_(dm)
{
    setObjectName(QStringLiteral("frmSetCol"));
    setWindowTitle(QStringLiteral("表格列设置"));
    list = new QTableWidget(0, 3, this);
    list->setObjectName(QStringLiteral("lstColumns"));
    list->setAccessibleName(QStringLiteral("表格列"));
    list->setHorizontalHeaderLabels({QStringLiteral("是否显示"), QStringLiteral("列名"), QStringLiteral("系统字段")});
    list->setColumnHidden(FieldColumn, true);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->verticalHeader()->hide();
    list->horizontalHeader()->setStretchLastSection(true);

    btnAll = makeButton(QStringLiteral("全选"), "btnAll", this);
    btnNone = makeButton(QStringLiteral("全不选"), "btnNone", this);
    btnRename = makeButton(QStringLiteral("更改名称"), "btnRename", this);
    btnSave = makeButton(QStringLiteral("保存设置(&S)"), "btnSave", this);
    btnClose = makeButton(QStringLiteral("关闭"), "btnClose", this);
    connect(btnAll, &QPushButton::clicked, this, [this] { allClicked(true); });
    connect(btnNone, &QPushButton::clicked, this, [this] { allClicked(false); });
    connect(btnRename, &QPushButton::clicked, this, &TfrmSetCol::renameClicked);
    connect(btnSave, &QPushButton::clicked, this, &TfrmSetCol::saveClicked);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {btnAll, btnNone, btnRename, btnSave, btnClose})
        buttons->addWidget(b);
    buttons->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(list, 1);
    layout->addLayout(buttons);
    resize(420, 420);
}

// The lookup lowers the name first, so "frmSXCH" becomes "frmsxch" and gives "SXCH". A name not in
// the table gives an empty QString, and saveClicked then leaves FLAG out of its WHERE clauses.
QString TfrmSetCol::flagFor(const QString& formName)
{
    static const QHash<QString, QString> flags{
        {QStringLiteral("frmsxch"), QStringLiteral("SXCH")},     {QStringLiteral("frmsxth"), QStringLiteral("SXTH")},
        {QStringLiteral("frmckjh"), QStringLiteral("CKJH")},     {QStringLiteral("frmckth"), QStringLiteral("CKTH")},
        {QStringLiteral("frmsprk"), QStringLiteral("SPRK")},     {QStringLiteral("frmspck"), QStringLiteral("SPCK")},
        {QStringLiteral("frmzlbank"), QStringLiteral("ZLBANK")},
    };
    return flags.value(formName.toLower());
}

// The name is lowered before the check, so "frmYSMoney" is refused just like "frmysmoney".
bool TfrmSetCol::renamingRefused(const QString& formName)
{
    static const QStringList refused{QStringLiteral("frminitgetmoney"), QStringLiteral("frminitpaymoney"),
                                     QStringLiteral("frmysmoney"),      QStringLiteral("frmyfmoney"),
                                     QStringLiteral("frmsxsk"),         QStringLiteral("frmjhfk"),
                                     QStringLiteral("frmszmoney"),      QStringLiteral("frmbankdetail")};
    return refused.contains(formName.toLower());
}

// Takes the first identifier after a whole-word FROM, in any case, and upper-cases it: "select *
// from zlbank z" gives "ZLBANK". It is the first FROM in the text that counts, so a subquery in
// the select list wins. A query with no FROM gives an empty string.
QString TfrmSetCol::baseTable(const QString& sql)
{
    static const QRegularExpression from(QStringLiteral("\\bFROM\\s+([A-Za-z_][A-Za-z0-9_$]*)"),
                                         QRegularExpression::CaseInsensitiveOption);
    const auto match = from.match(sql);
    return match.hasMatch() ? match.captured(1).toUpper() : QString();
}

// Rebuilds the list from scratch each time. Rename is offered only when isEdit is set and the
// screen is not refused, and saveClicked uses that button's visibility to decide whether captions
// are written. A null grid leaves the list empty.
void TfrmSetCol::fill(TDataGrid* dbgrid, const QString& fFormName, bool isEdit)
{
    grid_ = dbgrid;
    flag_ = flagFor(fFormName);
    btnRename->setVisible(isEdit && !renamingRefused(fFormName));
    list->setRowCount(0);
    if (!grid_)
        return;
    for (const int index : grid_->columnsInVisualOrder()) {
        const int row = list->rowCount();
        list->insertRow(row);
        auto* show = new QTableWidgetItem;
        // ItemIsEditable is left out, so only the check box can change; the caption changes only
        // through renameClicked.
        show->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        show->setCheckState(grid_->isColumnVisible(index) ? Qt::Checked : Qt::Unchecked);
        list->setItem(row, ShowColumn, show);
        list->setItem(row, NameColumn, new QTableWidgetItem(grid_->columnTitle(index)));
        list->setItem(row, FieldColumn, new QTableWidgetItem(grid_->columnField(index)));
    }
}

void TfrmSetCol::ShowMe(TDataGrid* dbgrid, const QString& fTableName, const QString& fFormName, bool isEdit)
{
    Q_UNUSED(fTableName); // the table is the one the grid's query reads
    // A null grid returns without filling the list or showing the dialog.
    if (!dbgrid)
        return;
    fill(dbgrid, fFormName, isEdit);
    uiHost().runModal(*this);
}

// Only the check boxes change here; the grid itself is untouched until saveClicked.
void TfrmSetCol::allClicked(bool checked)
{
    for (int row = 0; row < list->rowCount(); ++row)
        list->item(row, ShowColumn)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

void TfrmSetCol::renameClicked()
{
    const int row = list->currentRow();
    // With no current row the user gets a hint. Rename changes only the list text, and a cancelled
    // or all-blank answer leaves the caption as it was.
    if (row < 0) {
        ShowInfo(QStringLiteral("请选择表格中需要修改的名称。"));
        return;
    }
    const auto answer = uiHost().askText(QStringLiteral("更改名称"), QStringLiteral("请输入列名："),
                                         list->item(row, NameColumn)->text());
    if (answer && !answer->trimmed().isEmpty())
        list->item(row, NameColumn)->setText(answer->trimmed());
}

void TfrmSetCol::saveClicked()
{
    // Declining the question changes neither the grid nor the database.
    if (!AskYesNo(QStringLiteral("确定要设置当前的列参数吗？")))
        return;
    // Visibility follows each entry's column, found by its field: a caption
    // renamed in this dialog still finds its column.
    for (int row = 0; row < list->rowCount(); ++row) {
        // A field the grid no longer has gives an index below zero, and that entry's visibility is
        // skipped.
        const int index = grid_->columnIndex(list->item(row, FieldColumn)->text());
        if (index >= 0)
            grid_->setColumnVisible(index, list->item(row, ShowColumn)->checkState() == Qt::Checked);
    }
    // Captions are written only while the rename button is showing, which fill allows only when
    // isEdit is set and the screen is not refused.
    if (!btnRename->isHidden()) {
        // Without a data set the table name stays empty, and the rows are written with that empty
        // name.
        const QString table = grid_->dataSet() ? baseTable(grid_->dataSet()->sql()) : QString();
        try {
            // All entries share one transaction. An exception from any statement skips the commit
            // and the in-memory caption update; the error is shown and the dialog stays open.
            fb::Transaction tr(dm_.db());
            for (int row = 0; row < list->rowCount(); ++row) {
                const QString field = list->item(row, FieldColumn)->text();
                const QString name = list->item(row, NameColumn)->text().trimmed();
                fb::Params key{{QStringLiteral("sTName"), table}, {QStringLiteral("sFName"), field}};
                // " AND 1=1" is always true, which lets the FLAG clause be appended the same way
                // in every case. For example, flag_ "SXCH" gives "... AND 1=1 AND FLAG=:sFlag".
                // With no flag, a row matches whatever its FLAG is.
                QString suffix = QStringLiteral(" AND 1=1");
                if (!flag_.isEmpty()) {
                    suffix += QStringLiteral(" AND FLAG=:sFlag");
                    key.emplace_back(QStringLiteral("sFlag"), flag_);
                }
                // Every listed column gets written whether or not it was renamed; the lookup only
                // decides between UPDATE and INSERT.
                const bool found = fb::queryOne(tr,
                                                QStringLiteral("SELECT * FROM SYSFIELDINFO WHERE FTABLENAME=:sTName "
                                                               "AND FFIELDNAME=:sFName")
                                                    + suffix,
                                                key)
                                       .has_value();
                // Copying key keeps the WHERE parameters identical to the lookup's. The INSERT
                // binds flag_ as sNewFlag because sFlag exists only when a flag is set.
                fb::Params values = key;
                values.emplace_back(QStringLiteral("sShow"), name);
                if (found) {
                    fb::execute(tr,
                                QStringLiteral("UPDATE SYSFIELDINFO SET SHOWNAME=:sShow WHERE FTABLENAME=:sTName "
                                               "AND FFIELDNAME=:sFName")
                                    + suffix,
                                values);
                } else {
                    values.emplace_back(QStringLiteral("sNewFlag"), flag_);
                    fb::execute(tr,
                                QStringLiteral("INSERT INTO SYSFIELDINFO (FTABLENAME, FFIELDNAME, SHOWNAME, FLAG) "
                                               "VALUES (:sTName, :sFName, :sShow, :sNewFlag)"),
                                values);
                }
            }
            tr.commit();
        } catch (const std::exception& e) {
            ShowError(errorText(e));
            return;
        }
        // The running copy of the captions follows the table.
        for (int row = 0; row < list->rowCount(); ++row) {
            const QString field = list->item(row, FieldColumn)->text();
            const QString name = list->item(row, NameColumn)->text().trimmed();
            bool updated = false;
            std::vector<FieldCaption> rows = dm_.captions().rows();
            for (FieldCaption& c : rows) {
                if (c.table.compare(table, Qt::CaseInsensitive) == 0 && c.field.compare(field, Qt::CaseInsensitive) == 0
                    && c.flag.trimmed() == flag_) {
                    c.showName = name;
                    updated = true;
                }
            }
            if (!updated)
                rows.push_back({table, field, name, flag_});
            dm_.captions().replaceAll(std::move(rows));
        }
    }
    ShowInfo(QStringLiteral("设置成功,下次进入该窗口后生效。"));
    accept();
}
