#pragma once

// Expressions of the templates. A text element's text is literal text with
// expressions in square brackets: "单号：[主表."BILLCODE"]". "[[" writes
// a literal "[". Inside the brackets:
//
//   主表."BILLCODE"          a field of the header row ("主表")
//   从表."SPNAME"            a field of the current line ("从表"); outside
//                            the detail band the first line
//   <从表."AMOUNT">          the same, the angle brackets are optional
//   CompanyName, SumRow      a variable, looked up in every category
//   公司信息."CompanyName"    a variable of one category
//   'text', 12.5             literals; a quote inside text is doubled: 'O''Brien'
//   + - * /  ( )             arithmetic, exact (Decimal); + joins when
//                            either side is text
//   Page, TotalPages         page number and page count (also Page#,
//                            TotalPages#), Line (line number, from 1),
//                            Date, Time
//   SUM(expr)                expr summed over every line of "从表", exactly
//   SmallToBig(x)            the amount in Chinese capitals (AmountInWords)
//   FormatFloat('0.00', x)   a number in a display format
//   Name(args)               a function of ReportData::functions, e.g.
//                            GetDepotName(主表."DEPOTID")
//
// Names of fields, variables, categories and functions ignore letter case.
// The element's format applies to the value of each bracket.

#include "data/Decimal.h"
#include "reports/engine/ReportData.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

struct ReportContext {
    const ReportData* data = nullptr;
    int detailRow = -1; // the line being printed, -1 outside the detail band
    int page = 0;       // from 1
    int totalPages = 0;
};

class ReportExpression {
public:
    struct Node;

    // Throws ReportError naming what is wrong.
    static ReportExpression parse(QStringView text);
    fb::Value evaluate(const ReportContext& context) const;

private:
    std::shared_ptr<const Node> root_;
};

// A text with [expressions], parsed once and evaluated per band instance.
class ReportText {
public:
    // Throws ReportError naming the text and what is wrong in it.
    static ReportText parse(const QString& text);

    struct Result {
        QString text;
        // The value when the text is one bracket holding a number and nothing
        // else: what a spreadsheet export keeps as a number.
        std::optional<Decimal> number;
    };
    Result evaluate(const ReportContext& context, QStringView format) const;
    bool hasExpressions() const;

private:
    struct Part {
        QString literal;
        std::optional<ReportExpression> expression;
    };
    QString source_;
    std::vector<Part> parts_;
};
