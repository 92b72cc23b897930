/*
 * Builds the one-row pickers on the shared master-list screen, and the partner picker on them. A
 * one-row picker keeps its base statement in its data set, and each list statement is put together
 * from that statement, a fixed state condition and the current tree or key condition. The concrete
 * picker sets its grid columns and then calls start(), which loads the class tree; the tree's
 * selection change lists the rows through classChosen, RefreshRecord and openPage. A page is
 * opened on a copy of the data set, so a failed query keeps the old list. After the modal screen,
 * chosen() reads the current grid row once a choice was confirmed.
 */
#include "framework/Unit_SelectCustom.h"

#include "common/Common.h"
#include "common/UiHost.h"
#include "data/UnitDm.h"
#include "data/fb/Error.h"
#include "framework/ClassTreeWidget.h"
#include "framework/DataGrid.h"
#include "framework/DmScreens.h"
#include "framework/PickerRegistry.h"

namespace {

// The grid columns in display order, each a field name and the title shown over it.
std::vector<GridColumn> partnerColumns()
{
    auto col = [](const char* field, const char* title) {
        return GridColumn{QString::fromLatin1(field), QString::fromUtf8(title)};
    };
    return {col("CUSCODE", "单位编码"),  col("CUSNAME", "单位名称"),   col("CUSMAN", "联系人"),
            col("CUSPHONE", "联系电话"), col("CUSADDR", "联系地址"),   col("CUSFAX", "传真号码"),
            col("CUSEMAIL", "电子邮箱"), col("CUSBANK", "开户行名称"), col("CUSACCNO", "开户账号"),
            col("CUSTAXNO", "税号"),     col("IMCODE", "拼音简码"),    col("CUSNOTE", "备注说明")};
}

} // namespace

// ================================================================ one-row pickers

TfrmSelectOneBase::TfrmSelectOneBase(Tdm& dm, const Setup& setup, QString baseSql, QString stateCondition,
                                     QString errorPrefix, QWidget* parent)
    : TfrmSelectMasterBase(dm, setup, parent), stateCondition_(std::move(stateCondition)),
      errorPrefix_(std::move(errorPrefix))
{
    // listSql reads the statement back from data_, so the base statement is stored there and not
    // in a field of its own.
    data_.setSql(baseSql);
    // currentItemChanged also fires when the keys move through the tree, so every step reloads the
    // list; the goods picker reacts to clicks instead.
    connect(tvClass, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item, QTreeWidgetItem*) { classChosen(item); });
}

void TfrmSelectOneBase::start()
{
    // Called here, not in the base constructor: from the concrete picker's constructor the
    // hasAddRecord override is reached, from a base constructor it would not be.
    setUpAdd();
    // Loading selects the root; that choice lists everything. A tree that
    // could not be read means the list cannot be either (the server is
    // down, say): one message is enough.
    if (loadClassTree())
        classChosen(tvClass->rootItem());
    // The saved layout is restored after the columns were set and the list loaded, keyed by the
    // screen's object name.
    GetDBGridCol(dm_, objectName(), *grid);
    applyCaptions();
}

QString TfrmSelectOneBase::listSql(const QString& sWhere) const
{
    // The stored statement already carries a WHERE after a page was opened, so only what
    // SqlBeforeWhere keeps of it is reused; with the base statement and a class condition this
    // gives "SELECT * FROM ZLCUSTOM WHERE CUSSTATE=TRUE  AND ClassID IN(3,4)".
    return SqlBeforeWhere(data_.sql()) + stateCondition_ + sWhere;
}

bool TfrmSelectOneBase::openPage()
{
    // A failed query leaves the list as it was: the page is opened on a copy
    // and only taken over once it loaded.
    DataSet page = data_;
    page.setSql(listSql(where_));
    const int size = ListPager::pageSize();
    // The window's first row is page index times page size: index 2 with 50 rows a page starts at
    // row 100.
    page.setWindow(static_cast<qint64>(pager_.pageIndex()) * size, size);
    try {
        // The wait window lives only for the open, so it is gone before any error message shows.
        WaitWindow wait(QStringLiteral("正在载入数据，请稍后......"));
        page.open(dm_.db());
    } catch (const fb::Error& e) {
        ShowInfo(errorPrefix_ + e.message());
        return false;
    }
    // Only a page that loaded replaces the list, statement included.
    data_ = std::move(page);
    return true;
}

// ================================================================ partners

TfrmSelectCustom::TfrmSelectCustom(Tdm& dm, QWidget* parent)
    : TfrmSelectOneBase(dm,
                        {QStringLiteral("frmSelectCustom"), QStringLiteral("往来单位选择"),
                         QStringLiteral("ZlCustomClass"),
                         QStringLiteral("输入编码、名称、联系人、电话等关键字并按回车键搜索"),
                         QStringLiteral("没有客户信息。"), QStringLiteral("mmCustom"), QStringLiteral("ZLCUSTOM")},
                        QStringLiteral("SELECT * FROM ZLCUSTOM"), QStringLiteral(" WHERE CUSSTATE=TRUE "),
                        QStringLiteral("错误提示："), parent)
{
    // The columns must exist before start(), which restores their layout and captions.
    grid->setColumns(partnerColumns());
    start();
}

QString TfrmSelectCustom::keySearchCondition(const QString& key)
{
    // The same trimmed, quoted pattern is compared with every searched field; unlike the goods
    // search, no field is upper-cased.
    const QString k = QuotedLike(key.trimmed());
    return QStringLiteral(" AND (CusCode LIKE ") + k + QStringLiteral(" or CusName LIKE ") + k
           + QStringLiteral(" or CusMan LIKE ") + k + QStringLiteral(" OR CusPhone LIKE ") + k
           + QStringLiteral(" OR CusAddr LIKE ") + k + QStringLiteral(" OR IMCode LIKE ") + k + QStringLiteral(")");
}

QString TfrmSelectCustom::classCondition(const QString& ids) const
{
    // ids is the tree's id list as given, placed as is inside IN(...).
    return QStringLiteral(" AND ClassID IN(") + ids + QStringLiteral(")");
}

bool TfrmSelectCustom::hasAddRecord() const
{
    // An empty callable hides the 新增 button.
    return static_cast<bool>(PickerRegistry::addCustom());
}

bool TfrmSelectCustom::addRecord(QWidget* parent)
{
    // Only reached after hasAddRecord held; the caller refreshes the list whatever this returns.
    return PickerRegistry::addCustom()(parent);
}

bool TfrmSelectCustom::ShowMe()
{
    // No prepare step: the list was loaded when the screen was built.
    uiHost().runModal(*this);
    return FIsSelect;
}

std::optional<PickedCustom> TfrmSelectCustom::chosen() const
{
    const int row = grid->currentRow();
    // An empty list or a grid without a current row gives nothing even after confirmation.
    if (!FIsSelect || row < 0 || row >= data_.rowCount())
        return std::nullopt;
    const fb::Row& r = data_.row(row);
    return PickedCustom{r[u"CUSCODE"].toString(), r[u"CUSNAME"].toString(), r[u"CUSADDR"].toString(),
                        r[u"CUSPHONE"].toString(), r[u"CUSMAN"].toString()};
}
