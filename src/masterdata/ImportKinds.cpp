/*
 * Describes the three spreadsheet imports (goods, partners, employees) as data. Each Kind names
 * its table and category table, its template file, its column fields with aliases, its choice
 * fields, its messages for missing input, and its duplicate-code text. all() builds the kinds once
 * and of() finds one by record type. In each kind the code field must come first and the name
 * field second, because codeField() and nameField() read positions 0 and 1.
 */
#include "masterdata/ImportKinds.h"

#include <stdexcept>

namespace ImportKinds {

namespace {

// Every text column of the three tables is VARCHAR(1000) (schema.sql).
constexpr int kTextLength = 1000;

Field field(const char* key, const char* caption, QStringList aliases, Value value = Value::Text,
            const char* missingColumn = nullptr)
{
    Field f;
    f.key = QString::fromUtf8(key);
    f.caption = QString::fromUtf8(caption);
    // A field is required exactly when it has a missing-column message, so the message doubles as
    // the required flag. In each kind, only the code and name fields pass one.
    f.required = missingColumn != nullptr;
    f.value = value;
    // Every field gets this same length limit, including prices, quantities and dates.
    f.maxLength = kTextLength;
    f.aliases = std::move(aliases);
    if (missingColumn)
        f.missingColumn = QString::fromUtf8(missingColumn);
    return f;
}

Choice choice(const char* key, const char* caption, QStringList options, const char* trueOption,
              const char* missing)
{
    Choice c;
    c.key = QString::fromUtf8(key);
    c.caption = QString::fromUtf8(caption);
    // The first option becomes the preset; options.value(0) gives an empty text instead of failing
    // when the list is empty.
    c.preset = options.value(0);
    c.options = std::move(options);
    c.trueOption = QString::fromUtf8(trueOption);
    c.missingChoice = QString::fromUtf8(missing);
    return c;
}

// The same layout for every kind: `heading` names the code in the first line,
// `column` in the two likely causes.
QString duplicateText(const QString& heading, const QString& column)
{
    const QString crlf = QStringLiteral("\r\n");
    // Example: heading "工号" and column "工号" give the employee message. Both %1 in the second cause
    // receive the column.
    return QStringLiteral("导入资料失败, %1有重复值：").arg(heading) + crlf + crlf + crlf
           + QStringLiteral("可能原因1：EXCEL文件中的%1列有重复值，请检查并修改").arg(column) + crlf + crlf
           + QStringLiteral("可能原因2：EXCEL文件中的%1列与软件中已存在的%1有重复，请检查并修改").arg(column) + crlf
           + crlf;
}

Kind goods()
{
    Kind k;
    k.record = Record::Goods;
    k.screenName = QStringLiteral("frmExcelToSp2");
    k.caption = QStringLiteral("从EXCEL中导入商品信息");
    k.table = QStringLiteral("ZLSPINFO");
    k.classTable = QStringLiteral("ZlSpClass");
    k.templateFile = QStringLiteral("商品资料模板.xlsx");
    k.fields = {
        field("SPCODE", "商品编码", {"编码", "商品代码", "货号", "代码"}, Value::Text, "请选择商品编码对应的EXCEL列。"),
        field("SPNAME", "商品名称", {"名称", "品名", "商品"}, Value::Text, "请选择商品名称对应的EXCEL列。"),
        field("SPSN", "商品条码", {"条码", "条形码", "条码号"}),
        field("SPKG", "规格型号", {"规格", "型号", "规格/型号"}),
        field("SPOUTPRICE", "预设出库价", {"出库价", "销售价", "售价", "零售价"}, Value::Price),
        field("SPDW", "计量单位", {"单位"}),
        field("SPNOTE", "备注说明", {"备注", "说明"}),
        field("SPPINPAI", "品牌名称", {"品牌"}),
        field("SPCOLOR", "颜色", {"颜色名称"}),
        field("SPINPRICE", "预设入库价", {"入库价", "进价", "进货价", "采购价"}, Value::Price),
        field("SPHI", "库存上限", {"上限"}, Value::Quantity),
        field("SPLOW", "库存下限", {"下限"}, Value::Quantity),
    };
    // "启用" is both the preset, being the first option, and the option read as true.
    k.choices = {choice("SPSTATE", "使用状态", {"启用", "停用"}, "启用", "请选择商品的使用状态。")};
    k.missingClass = QStringLiteral("请选择本次导入的分类，如果没有分类选择，请新建好对应的分类再导入。");
    k.checkOrder = {"SPCODE", "SPNAME", "CLASSID", "SPSTATE"};
    k.emptyName = QStringLiteral("EXCEL文件中的商品名称字段为空，不能导入。请填好EXCEL列。");
    k.duplicate = duplicateText(QStringLiteral("商品编码"), QStringLiteral("编码"));
    return k;
}

Kind partners()
{
    Kind k;
    k.record = Record::Partner;
    k.screenName = QStringLiteral("frmExcelToCustom2");
    k.caption = QStringLiteral("往来单位信息导入");
    k.table = QStringLiteral("ZLCUSTOM");
    k.classTable = QStringLiteral("ZlCustomClass");
    k.templateFile = QStringLiteral("往来单位模板.xlsx");
    k.fields = {
        field("CUSCODE", "编码", {"单位编码", "客户编码", "供应商编码", "代码"}, Value::Text, "请选择编码对应的EXCEL列。"),
        field("CUSNAME", "名称", {"单位名称", "客户名称", "供应商名称", "往来单位"}, Value::Text,
              "请选择名称对应的EXCEL列。"),
        field("CUSMAN", "联系人", {"联系人姓名"}),
        field("CUSBANK", "开户行", {"开户银行"}),
        field("CUSADDR", "联系地址", {"地址"}),
        field("CUSPHONE", "联系电话", {"电话", "手机"}),
        field("CUSEMAIL", "电子邮箱", {"邮箱", "email", "e-mail"}),
        field("CUSFAX", "传真", {"传真号码"}),
        field("CUSURL", "网址", {"网站", "主页"}),
        field("CUSNOTE", "备注", {"备注说明", "说明"}),
        field("CUSACCNO", "帐号", {"账号", "银行帐号", "银行账号"}),
        field("CUSTAXNO", "税号", {"纳税人识别号"}),
    };
    k.choices = {choice("CUSSTATE", "使用状态", {"启用", "停用"}, "启用", "请选择使用状态。")};
    k.missingClass = QStringLiteral("请选择本次导入的分类，如没有分类，请新建好对应的分类再导。");
    // The check order differs per kind: here the state comes before the category, while goods
    // check the category before the state.
    k.checkOrder = {"CUSCODE", "CUSNAME", "CUSSTATE", "CLASSID"};
    k.emptyName = QStringLiteral("EXCEL文件中的名称列为空，不能导入。请填好EXCEL的名称列。");
    k.duplicate = duplicateText(QStringLiteral("编码"), QStringLiteral("编码"));
    k.advances = true;
    return k;
}

Kind employees()
{
    Kind k;
    k.record = Record::Employee;
    k.screenName = QStringLiteral("frmExcelToEmp2");
    k.caption = QStringLiteral("职员信息导入");
    k.table = QStringLiteral("ZLEMPLOYEE");
    k.classTable = QStringLiteral("ZlEmployeeClass");
    k.templateFile = QStringLiteral("职员模版.xlsx");
    k.fields = {
        field("EMPCODE", "工号", {"编码", "职员编码", "员工编号", "编号"}, Value::Text, "请选择工号对应的EXCEL列。"),
        field("EMPNAME", "姓名", {"名称", "职员姓名", "员工姓名"}, Value::Text, "请选择姓名对应的EXCEL列。"),
        field("EMPINDATE", "入职日期", {"入职时间", "入职"}, Value::Date),
        field("EMPADDR", "联系地址", {"地址", "住址"}),
        field("EMPPHONE", "联系电话", {"电话", "手机"}),
        field("EMPNOTE", "备注", {"备注说明", "说明"}),
    };
    k.choices = {
        choice("EMPSEX", "性别", {"男姓", "女姓"}, "", "请选择性别。"),
        choice("EMPSTATE", "在职状态", {"在职", "离职"}, "在职", "请选择职员的在职状态。"),
    };
    // stored as the employee dialog spells them, so the dialog shows them
    k.choices.front().storedAs = {QStringLiteral("男性"), QStringLiteral("女性")};
    k.missingClass = QStringLiteral("请选择本次导入的分类，如没有选择，请新建好对应的分类再导。");
    k.checkOrder = {"EMPCODE", "EMPNAME", "EMPSEX", "EMPSTATE", "CLASSID"};
    k.emptyName = QStringLiteral("EXCEL文件中的姓名字段为空，不能导入。请填好EXCEL列。");
    k.duplicate = duplicateText(QStringLiteral("工号"), QStringLiteral("工号"));
    k.reserveTable = true;
    return k;
}

} // namespace

const Field& Kind::codeField() const
{
    // at() throws std::out_of_range when a kind has no fields, instead of reading past the end.
    return fields.at(0);
}

const Field& Kind::nameField() const
{
    return fields.at(1);
}

const Field* Kind::field(const QString& key) const
{
    // Keys compare case-insensitively and the first match wins. An unknown key gives nullptr.
    for (const Field& f : fields)
        if (f.key.compare(key, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

const std::vector<Kind>& all()
{
    // The three kinds live in a function-local static, so they are built on the first call, only
    // once even if several threads make that first call, and kept until exit.
    static const std::vector<Kind> kinds = {goods(), partners(), employees()};
    return kinds;
}

const Kind& of(Record record)
{
    for (const Kind& k : all())
        if (k.record == record)
            return k;
    // Reached only for a Record value that none of the three kinds carries.
    throw std::logic_error("unknown import kind");
}

} // namespace ImportKinds
