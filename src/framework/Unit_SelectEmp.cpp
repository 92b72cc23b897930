#include "framework/Unit_SelectEmp.h"

#include "common/Common.h"
#include "common/UiHost.h"
#include "framework/DataGrid.h"
#include "framework/PickerRegistry.h"

TfrmSelectEmp::TfrmSelectEmp(Tdm& dm, QWidget* parent)
    : TfrmSelectOneBase(dm,
                        {QStringLiteral("frmSelectEmp"), QStringLiteral("员工选择"), QStringLiteral("ZlEmployeeClass"),
                         QStringLiteral("输入编码、名称、联系人、电话等关键字并按回车键搜索"),
                         QStringLiteral("没有职员信息。"), QStringLiteral("mmEmp")},
                        QStringLiteral("SELECT * FROM ZLEMPLOYEE"), QStringLiteral(" WHERE EMPSTATE=TRUE "),
                        QStringLiteral("错误信息："), parent)
{
    start();
}

QString TfrmSelectEmp::keySearchCondition(const QString& key)
{
    const QString k = QuotedLike(key.trimmed());
    return QStringLiteral("  AND (EmpCode LIKE ") + k + QStringLiteral(" or EmpName LIKE ") + k
           + QStringLiteral(" or EmpPhone LIKE ") + k + QStringLiteral(" OR EmpAddr LIKE ") + k
           + QStringLiteral(" OR IMCode LIKE ") + k + QStringLiteral(")");
}

QString TfrmSelectEmp::classCondition(const QString& ids) const
{
    return QStringLiteral(" AND ClassID IN(") + ids + QStringLiteral(")");
}

bool TfrmSelectEmp::hasAddRecord() const
{
    return static_cast<bool>(PickerRegistry::addEmployee());
}

bool TfrmSelectEmp::addRecord(QWidget* parent)
{
    return PickerRegistry::addEmployee()(parent);
}

bool TfrmSelectEmp::ShowMe()
{
    uiHost().runModal(*this);
    return FIsSelect;
}

std::optional<PickedEmployee> TfrmSelectEmp::chosen() const
{
    const int row = grid->currentRow();
    if (!FIsSelect || row < 0 || row >= data_.rowCount())
        return std::nullopt;
    const fb::Row& r = data_.row(row);
    return PickedEmployee{r[u"EMPCODE"].toString(), r[u"EMPNAME"].toString().trimmed()};
}
