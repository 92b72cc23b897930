#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// The three kinds of records a spreadsheet can create in bulk: goods,
// partners and employees. Everything that differs between them is a row
// of this table; one import rule and one screen read it.
namespace ImportKinds {

enum class Record { Goods, Partner, Employee };

// How a mapped cell becomes a column value.
enum class Value {
    Text,     // trimmed text; must fit the column's length
    Price,    // a number rounded to the price format (SysSet PriceSet)
    Quantity, // a number rounded to the quantity format (CountSet)
    Date,     // a date cut to the day; today where not mapped or empty
};

// A field the user maps to a sheet column ("商品编码" ← column "编码").
struct Field {
    QString key;     // the table column it fills: "SPCODE"
    QString caption; // "商品编码"
    bool required = false;
    Value value = Value::Text;
    int maxLength = 1000;  // of a text column
    QStringList aliases;   // header captions that guess this field ("编码", "货号", ...)
    QString missingColumn; // the warning when a required field has no column: "请选择商品编码对应的EXCEL列。"
};

// A value the sheet does not carry, the same for every row ("使用状态",
// "性别", "在职状态").
struct Choice {
    QString key;           // the table column: "SPSTATE"
    QString caption;       // "使用状态"
    QStringList options;   // "启用", "停用"
    QString preset;        // "启用"
    QString trueOption;    // for a Boolean column, the option stored as true; empty: the text is stored
    QStringList storedAs;  // the text stored for each option, where it is spelt otherwise; empty: the option
    QString missingChoice; // "请选择商品的使用状态。"

    // What is written for the option the user chose.
    QString storedText(const QString& chosen) const
    {
        const qsizetype at = options.indexOf(chosen);
        return at >= 0 && at < storedAs.size() ? storedAs.at(at) : chosen;
    }
};

struct Kind {
    Record record;
    QString screenName;     // "frmExcelToSp2"
    QString caption;        // "从EXCEL中导入商品信息"
    QString table;          // "ZLSPINFO"
    QString classTable;     // "ZlSpClass": the category picker's table
    QString templateFile;   // under the program folder's Excel/: "商品资料模板.xlsx"
    std::vector<Field> fields;   // in the order the screen shows them
    std::vector<Choice> choices; // in the order they are checked
    QString missingClass;   // "请选择本次导入的分类，如果没有分类选择，请新建好对应的分类再导入。"
    // The order of the required checks: field keys, choice keys and "CLASSID".
    QStringList checkOrder;
    QString emptyName;      // "EXCEL文件中的商品名称字段为空，不能导入。请填好EXCEL列。"
    QString duplicate;      // the whole duplicate-code message
    // Columns written for every row besides the fields and choices, with
    // their fixed values: INPUTDATE, LASTDATE, OPERMAN, CLASSID, IMCODE and
    // for partners YSMONEY = 0, YFMONEY = 0.
    bool advances = false;  // partners: YSMONEY and YFMONEY start at 0
    // The table has no key on the code (employees): the import reserves the
    // table for writing before it checks the codes, as the employee dialog
    // does, so two imports at once never store one code twice. Goods and
    // partners have a key that refuses the second.
    bool reserveTable = false;

    const Field& codeField() const;  // the first field: the record's code
    const Field& nameField() const;  // the second: its name (pinyin code source)
    const Field* field(const QString& key) const;
};

// The empty-code information, the same for every kind.
inline const QString kEmptyCode = QStringLiteral(
    "表格中检测到编码列有空值，不能导入。请打开EXCEL文件检查对应编码的列是否有空值，或转换为文本类型后再尝试导入。");

const std::vector<Kind>& all();
const Kind& of(Record record);

} // namespace ImportKinds
