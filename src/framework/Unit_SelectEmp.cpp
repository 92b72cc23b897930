/*
 * Builds the employee picker on the one-row picker base: active rows of ZLEMPLOYEE, narrowed by
 * employee class or by a key matched against code, name, phone, address and pinyin code. Its
 * construction loads the tree and with it the whole list, so ShowMe only runs the screen; chosen()
 * then reads the current row.
 */
#include "framework/Unit_SelectEmp.h"

#include "common/Common.h"
#include "common/UiHost.h"
#include "framework/DataGrid.h"
#include "framework/PickerRegistry.h"

namespace {

// The grid columns in display order, each a field name and its shown title.
std::vector<GridColumn> employeeColumns()
{
    auto col = [](const char* field, const char* title) {
        return GridColumn{QString::fromLatin1(field), QString::fromUtf8(title)};
    };
    return {col("EMPCODE", "工号"),      col("EMPNAME", "姓名"),     col("EMPSEX", "性别"),
            col("EMPPHONE", "联系电话"), col("EMPADDR", "联系地址"), col("EMPINDATE", "入职日期"),
            col("IMCODE", "拼音简码"),   col("EMPNOTE", "备注说明")};
}

} // namespace

TfrmSelectEmp::TfrmSelectEmp(Tdm& dm, QWidget* parent)
    : TfrmSelectOneBase(dm,
                        {QStringLiteral("frmSelectEmp"), QStringLiteral("员工选择"), QStringLiteral("ZlEmployeeClass"),
                         QStringLiteral("输入编码、名称、联系人、电话等关键字并按回车键搜索"),
                         QStringLiteral("没有职员信息。"), QStringLiteral("mmEmp"), QStringLiteral("ZLEMPLOYEE")},
                        QStringLiteral("SELECT * FROM ZLEMPLOYEE"), QStringLiteral(" WHERE EMPSTATE=TRUE "),
                        QStringLiteral("错误信息："), parent)
{
    // The columns must exist before start(), which restores their layout and captions.
    grid->setColumns(employeeColumns());
    start();
}

QString TfrmSelectEmp::keySearchCondition(const QString& key)
{
    // The same trimmed, quoted pattern is compared with each searched field, case as typed.
    const QString k = QuotedLike(key.trimmed());
    return QStringLiteral("  AND (EmpCode LIKE ") + k + QStringLiteral(" or EmpName LIKE ") + k
           + QStringLiteral(" or EmpPhone LIKE ") + k + QStringLiteral(" OR EmpAddr LIKE ") + k
           + QStringLiteral(" OR IMCode LIKE ") + k + QStringLiteral(")");
}

QString TfrmSelectEmp::classCondition(const QString& ids) const
{
    // ids is the tree's id list, placed as is inside IN(...).
    return QStringLiteral(" AND ClassID IN(") + ids + QStringLiteral(")");
}

bool TfrmSelectEmp::hasAddRecord() const
{
    // An empty callable hides the 新增 button.
    return static_cast<bool>(PickerRegistry::addEmployee());
}

bool TfrmSelectEmp::addRecord(QWidget* parent)
{
    return PickerRegistry::addEmployee()(parent);
}

bool TfrmSelectEmp::ShowMe()
{
    // No prepare step: the list was loaded when the screen was built.
    uiHost().runModal(*this);
    return FIsSelect;
}

std::optional<PickedEmployee> TfrmSelectEmp::chosen() const
{
    const int row = grid->currentRow();
    // An empty list or a grid without a current row gives nothing even after confirmation.
    if (!FIsSelect || row < 0 || row >= data_.rowCount())
        return std::nullopt;
    const fb::Row& r = data_.row(row);
    // The name is trimmed here because bills keep it trimmed.
    return PickedEmployee{r[u"EMPCODE"].toString(), r[u"EMPNAME"].toString().trimmed()};
}
