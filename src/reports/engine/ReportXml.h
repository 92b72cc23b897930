#pragma once

// The template document: UTF-8 XML, kept in REPORTS.ReportOBJ and in ".fr3"
// files. A complete example:
//
//   <HolmReport version="1" name="销售送货单" fontFamily="Noto Sans CJK SC" fontSize="9">
//     <Page paper="A4" width="210" height="297" orientation="Portrait"
//           marginLeft="10" marginTop="10" marginRight="10" marginBottom="10"/>
//     <Band kind="ReportTitle" height="14">
//       <Text x="0" y="2" width="190" height="10" fontSize="16" bold="1" hAlign="Center">[CompanyName]销售送货单</Text>
//     </Band>
//     <Band kind="Master" height="8">
//       <Text x="0" y="1" width="90" height="6">单号：[主表."BILLCODE"]</Text>
//       <Barcode x="120" y="0" width="70" height="8" type="Code128" showText="0">[主表."BILLCODE"]</Barcode>
//     </Band>
//     <Band kind="Detail" height="6">
//       <Text x="0" y="0" width="60" height="6" frame="LTRB">[从表."SPNAME"]</Text>
//       <Text x="60" y="0" width="30" height="6" frame="LTRB" hAlign="Right" format="0.00">[从表."AMOUNT"]</Text>
//     </Band>
//     <Band kind="DetailFooter" height="6">
//       <Text x="60" y="0" width="30" height="6" hAlign="Right" format="0.00">[SUM(&lt;从表."AMOUNT"&gt;)]</Text>
//     </Band>
//     <Band kind="PageFooter" height="6">
//       <Text x="0" y="0" width="190" height="6" hAlign="Center">第[Page]页/共[TotalPages]页</Text>
//     </Band>
//   </HolmReport>
//
// Root <HolmReport>: version (required; this program writes and reads 1),
// name, fontFamily and fontSize (the defaults of every text).
// <Page>: paper ("A4", "A5", "B5", "Letter", "Custom"), width and height of
// the paper standing upright, orientation ("Portrait" or "Landscape"),
// the four margins. All lengths are millimetres, decimals with a point.
// <Band>: kind (see ReportModel.h), height, and for Detail `columns` (rows
// side by side, for labels). Each kind at most once; any order in the file.
// Elements, all with name, x, y, width, height (relative to the band):
//   <Text>     the text with [expressions] (ReportExpression.h) as content;
//              fontFamily, fontSize, bold, italic, underline (0/1), hAlign
//              (Left, Center, Right), vAlign (Top, Center, Bottom), wordWrap,
//              format (display format of numbers or dates in the brackets:
//              "0.00", "#,##0.00", "yyyy-MM-dd"), frame (any of the letters
//              L T R B), lineWidth (mm), color and fill ("#rrggbb").
//   <Line>     from (x, y) to (x + width, y + height); lineWidth, color.
//   <Rect>     lineWidth, color, fill.
//   <Image>    the PNG file in base64 as content; keepAspect, frame.
//   <Barcode>  the data (with [expressions]) as content; type (Code128,
//              Ean13), showText, frame, font attributes for the text line.
// Attributes left out take their defaults; unknown attributes are ignored,
// unknown elements are refused (they would be lost on the next save).

#include "reports/engine/ReportModel.h"

#include <QByteArray>

inline constexpr int kReportFormatVersion = 1;

// Reads a document. Throws ReportFormatError ("报表格式文件无法读取：" + what
// and where) for anything that is not a complete template of a version this
// program knows.
ReportTemplate parseReportTemplate(const QByteArray& document);

// The document of `report`, readable and stable: saving what was loaded
// gives the same bytes again.
QByteArray writeReportTemplate(const ReportTemplate& report);
