/*
 * Builds the shared inputs for the report tests: a sales-bill template in the engine's XML format
 * with a PNG logo embedded as base64, a bill with a chosen number of detail lines, and helpers
 * that find placed elements by name and read whole files. billTemplate parses the same bytes that
 * billTemplateXml returns, so the template object and its XML text stay in step. The template's
 * expressions refer to the master fields, detail fields, user and company variables and depot
 * lookup that billData sets. The element names in the template are what textNamed and countNamed
 * search for on a prepared page.
 */
#include "ReportFixtures.h"

#include "reports/engine/ReportLayout.h"
#include "reports/engine/ReportXml.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>

// Draws an 8×8 white image with a 4×4 dark blue square at (2,2) and encodes it as PNG in memory.
// The format test compares a parsed logo with the bytes of a second call, so every call must
// encode identically.
QByteArray smallPng()
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::white);
    // The temporary QPainter is destroyed at the end of this statement, so painting is finished
    // before the image is saved below.
    QPainter(&image).fillRect(2, 2, 4, 4, Qt::darkBlue);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

QByteArray billTemplateXml()
{
    // Sizes are millimetres on a 210×297 page with 10 mm margins, so the 8 mm page footer starts
    // at 297 − 10 − 8 = 279, the bound the layout test checks. Entities such as &lt; in the amount
    // cells read back as < and >.
    QString xml = QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<HolmReport version="1" name="销售送货单" fontFamily="Noto Sans CJK SC" fontSize="9">
  <Page paper="A4" width="210" height="297" orientation="Portrait" marginLeft="10" marginTop="10" marginRight="10" marginBottom="10"/>
  <Band kind="ReportTitle" height="14">
    <Image name="logo" x="0" y="1" width="12" height="12">%IMAGE%</Image>
    <Text name="title" x="20" y="2" width="150" height="10" fontSize="16" bold="1" hAlign="Center">[CompanyName]销售送货单</Text>
  </Band>
  <Band kind="PageHeader" height="8">
    <Text name="pageHeader" x="0" y="1" width="120" height="6">单号：[主表."BILLCODE"]</Text>
    <Line name="headerRule" x="0" y="7.5" width="190" height="0" lineWidth="0.3"/>
  </Band>
  <Band kind="Master" height="20">
    <Rect name="masterBox" x="0" y="0" width="190" height="20" lineWidth="0.2"/>
    <Text name="customer" x="2" y="1" width="90" height="6">客户：[主表."CUSNAME"]</Text>
    <Text name="depot" x="2" y="7" width="90" height="6">部门：[GetDepotName(主表."DEPOTID")]</Text>
    <Text name="date" x="2" y="13" width="90" height="6" format="yyyy年MM月dd日">日期：[主表."DDATE"]</Text>
    <Barcode name="billBarcode" x="110" y="1" width="78" height="18" type="Code128">[主表."BILLCODE"]</Barcode>
  </Band>
  <Band kind="DetailHeader" height="7">
    <Text name="colLine" x="0" y="0" width="15" height="7" frame="LTRB" hAlign="Center" bold="1">行号</Text>
    <Text name="colName" x="15" y="0" width="85" height="7" frame="LTRB" hAlign="Center" bold="1">商品名称</Text>
    <Text name="colQty" x="100" y="0" width="40" height="7" frame="LTRB" hAlign="Center" bold="1">数量</Text>
    <Text name="colAmount" x="140" y="0" width="50" height="7" frame="LTRB" hAlign="Center" bold="1">金额</Text>
  </Band>
  <Band kind="Detail" height="6">
    <Text name="line" x="0" y="0" width="15" height="6" frame="LTRB" hAlign="Center">[Line]</Text>
    <Text name="name" x="15" y="0" width="85" height="6" frame="LTRB">[从表."SPNAME"]</Text>
    <Text name="qty" x="100" y="0" width="40" height="6" frame="LTRB" hAlign="Right" format="0.00">[从表."QTY"]</Text>
    <Text name="amount" x="140" y="0" width="50" height="6" frame="LTRB" hAlign="Right" format="0.0000">[&lt;从表."AMOUNT"&gt;]</Text>
  </Band>
  <Band kind="DetailFooter" height="8">
    <Text name="sumQty" x="100" y="0" width="40" height="8" frame="LTRB" hAlign="Right" format="0.00">[SUM(&lt;从表."QTY"&gt;)]</Text>
    <Text name="sumAmount" x="140" y="0" width="50" height="8" frame="LTRB" hAlign="Right" format="#,##0.0000">[SUM(&lt;从表."AMOUNT"&gt;)]</Text>
    <Text name="words" x="0" y="0" width="100" height="8" frame="LTRB">大写：[SmallToBig(SUM(从表."AMOUNT"))]</Text>
  </Band>
  <Band kind="Summary" height="10">
    <Text name="summary" x="0" y="1" width="130" height="8">共[RecordCount]行，每页[SumRow]行，电话：[公司信息."CompanyPhone"]</Text>
    <Barcode name="ean" x="140" y="0" width="50" height="10" type="Ean13" showText="0">690123456789</Barcode>
  </Band>
  <Band kind="PageFooter" height="8">
    <Line name="footerRule" x="0" y="0.5" width="190" height="0"/>
    <Text name="pageNo" x="0" y="1" width="190" height="6" hAlign="Center">第[Page]页/共[TotalPages]页</Text>
  </Band>
</HolmReport>
)");
    // The placeholder becomes the logo's base64 text, which is plain ASCII, so converting it from
    // Latin-1 keeps it intact.
    xml.replace(QStringLiteral("%IMAGE%"), QString::fromLatin1(smallPng().toBase64()));
    return xml.toUtf8();
}

ReportTemplate billTemplate()
{
    return parseReportTemplate(billTemplateXml());
}

// Line i gets QTY i and AMOUNT 12345678.9 plus Decimal::fromRaw(i). For 200 lines the amounts
// total 200 × 12345678.9 + 20100 × 0.0001 = 2469135782.01, the figure the layout test expects.
ReportData billData(int lines)
{
    ReportData data;
    data.master.set(QStringLiteral("BILLCODE"), QStringLiteral("XS.20240305-00001"));
    data.master.set(QStringLiteral("CUSNAME"), QStringLiteral("张三商行"));
    data.master.set(QStringLiteral("DEPOTID"), 3);
    data.master.set(QStringLiteral("DDATE"), QDate(2024, 3, 5));
    for (int i = 1; i <= lines; ++i) {
        ReportRecord line;
        line.set(QStringLiteral("SPNAME"), QStringLiteral("商品%1").arg(i));
        line.set(QStringLiteral("QTY"), Decimal::fromInt(i));
        line.set(QStringLiteral("AMOUNT"), Decimal::parse(u"12345678.9") + Decimal::fromRaw(i));
        data.details.push_back(line);
    }
    // SumRow is only a variable printed in the summary text; the layout itself puts 42 lines on a
    // full page.
    data.variables.define(kUserVariables, QStringLiteral("SumRow"), 10);
    // RecordCount mirrors the number of lines, so with 200 lines the summary reads 共200行.
    data.variables.define(kUserVariables, QStringLiteral("RecordCount"), lines);
    data.variables.define(kCompanyVariables, QStringLiteral("CompanyName"), QStringLiteral("禾岚商贸"));
    data.variables.define(kCompanyVariables, QStringLiteral("CompanyPhone"), QStringLiteral("0571-88886666"));
    // Only id 3, the header's DEPOTID, has a name; any other id gives an empty string.
    data.setDepotNameLookup([](qint64 id) { return id == 3 ? QStringLiteral("门市部") : QString(); });
    return data;
}

// Walks page `page` (from 0) in placement order and returns the text of the first element whose
// template name matches. An empty result means no match, which cannot be told apart from a
// matching element whose text is empty.
QString textNamed(const PreparedReport& report, int page, const QString& name)
{
    for (const PlacedElement& e : report.pages.at(static_cast<size_t>(page)).elements)
        if (e.element.name == name)
            return e.text;
    return {};
}

// Counts every match rather than stopping at the first, so a test can tell a band repeated on each
// page from one printed only once.
int countNamed(const PreparedReport& report, int page, const QString& name)
{
    int count = 0;
    for (const PlacedElement& e : report.pages.at(static_cast<size_t>(page)).elements)
        count += e.element.name == name ? 1 : 0;
    return count;
}

// Returns an empty array when the file cannot be opened, so a caller checking a prefix such as a
// PDF signature fails its expectation instead of throwing.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
