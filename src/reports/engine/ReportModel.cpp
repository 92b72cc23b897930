/*
 * Lookup tables and helpers for the template model. They map band and element kinds to their file
 * names and designer captions, give the named paper sizes, and provide band access on a template
 * and font resolution. The kind tables are indexed by the enum value, so their rows must stay in
 * the enums' order. ReportTemplate keeps its bands sorted by kind, which addBand restores after
 * every insert.
 */
#include "reports/engine/ReportModel.h"

#include <algorithm>
#include <array>

namespace {

struct BandNames {
    BandKind kind;
    const char16_t* name;
    const char16_t* caption;
};

// Row i must be BandKind i, because bandKindName and bandKindCaption index this array by the enum
// value.
constexpr std::array<BandNames, kBandKindCount> kBands = {{
    {BandKind::ReportTitle, u"ReportTitle", u"报表标题"},
    {BandKind::PageHeader, u"PageHeader", u"页眉"},
    {BandKind::Master, u"Master", u"主表"},
    {BandKind::DetailHeader, u"DetailHeader", u"明细表头"},
    {BandKind::Detail, u"Detail", u"从表明细"},
    {BandKind::DetailFooter, u"DetailFooter", u"明细合计"},
    {BandKind::Summary, u"Summary", u"报表汇总"},
    {BandKind::PageFooter, u"PageFooter", u"页脚"},
}};

struct ElementNames {
    ElementKind kind;
    const char16_t* name;
    const char16_t* caption;
};

// The same rule holds for ElementKind: row i is ElementKind i.
constexpr std::array<ElementNames, 5> kElements = {{
    {ElementKind::Text, u"Text", u"文本"},
    {ElementKind::Line, u"Line", u"线条"},
    {ElementKind::Rect, u"Rect", u"矩形"},
    {ElementKind::Image, u"Image", u"图片"},
    {ElementKind::Barcode, u"Barcode", u"条码"},
}};

struct Paper {
    const char16_t* name;
    double width, height;
};

// Portrait width and height in mm.
constexpr std::array<Paper, 4> kPapers = {{
    {u"A4", 210, 297},
    {u"A5", 148, 210},
    {u"B5", 176, 250},
    {u"Letter", 215.9, 279.4},
}};

} // namespace

QString bandKindName(BandKind kind)
{
    return QString::fromUtf16(kBands[static_cast<size_t>(kind)].name);
}

// The match ignores case, so "detail" and "DETAIL" both give Detail; an unknown name gives
// nullopt.
std::optional<BandKind> bandKindFromName(QStringView name)
{
    for (const BandNames& b : kBands)
        if (name.compare(QStringView(b.name), Qt::CaseInsensitive) == 0)
            return b.kind;
    return std::nullopt;
}

QString bandKindCaption(BandKind kind)
{
    return QString::fromUtf16(kBands[static_cast<size_t>(kind)].caption);
}

QString elementKindName(ElementKind kind)
{
    return QString::fromUtf16(kElements[static_cast<size_t>(kind)].name);
}

QString elementKindCaption(ElementKind kind)
{
    return QString::fromUtf16(kElements[static_cast<size_t>(kind)].caption);
}

std::optional<ElementKind> elementKindFromName(QStringView name)
{
    for (const ElementNames& e : kElements)
        if (name.compare(QStringView(e.name), Qt::CaseInsensitive) == 0)
            return e.kind;
    return std::nullopt;
}

QSizeF ReportPage::size() const
{
    // Landscape swaps the sides: A4 becomes 297 x 210.
    return orientation == Orientation::Portrait ? QSizeF(width, height) : QSizeF(height, width);
}

std::optional<QSizeF> paperSize(QStringView paper)
{
    for (const Paper& p : kPapers)
        if (paper.compare(QStringView(p.name), Qt::CaseInsensitive) == 0)
            return QSizeF(p.width, p.height);
    return std::nullopt;
}

QStringList paperNames()
{
    QStringList names;
    for (const Paper& p : kPapers)
        names << QString::fromUtf16(p.name);
    // Custom is offered but has no entry in kPapers, so paperSize gives nullopt for it.
    names << QStringLiteral("Custom");
    return names;
}

ReportBand* ReportTemplate::band(BandKind kind)
{
    for (ReportBand& b : bands)
        if (b.kind == kind)
            return &b;
    return nullptr;
}

const ReportBand* ReportTemplate::band(BandKind kind) const
{
    // Reuses the non-const lookup; that lookup only reads the bands.
    return const_cast<ReportTemplate*>(this)->band(kind);
}

ReportBand& ReportTemplate::addBand(BandKind kind, double height)
{
    // An existing band keeps its own height, and the height argument is then ignored.
    if (ReportBand* existing = band(kind))
        return *existing;
    ReportBand b;
    b.kind = kind;
    b.height = height;
    bands.push_back(b);
    // push_back and the sort may move the bands, so the returned reference is looked up again
    // after them.
    sortBands();
    return *band(kind);
}

bool ReportTemplate::removeBand(BandKind kind)
{
    // Only the first band of the kind is removed; false when there is none.
    const auto it = std::find_if(bands.begin(), bands.end(), [kind](const ReportBand& b) { return b.kind == kind; });
    if (it == bands.end())
        return false;
    bands.erase(it);
    return true;
}

void ReportTemplate::sortBands()
{
    // Stable, so bands of the same kind keep their relative order.
    std::stable_sort(bands.begin(), bands.end(),
                     [](const ReportBand& a, const ReportBand& b) { return a.kind < b.kind; });
}

ResolvedFont resolveFont(const ReportTemplate& report, const ReportFont& font)
{
    ResolvedFont resolved;
    // The element's family, else the template's. When both are empty, only the fallbacks remain.
    const QString family = font.family.isEmpty() ? report.fontFamily : font.family;
    if (!family.isEmpty())
        resolved.families << family;
    // The CJK families stand behind any family chosen, so a template made
    // with a font this machine lacks still prints its Chinese text.
    for (const QString& fallback :
         {kDefaultFontFamily, QStringLiteral("Noto Sans CJK"), QStringLiteral("Noto Serif CJK SC")})
        if (!resolved.families.contains(fallback, Qt::CaseInsensitive))
            resolved.families << fallback;
    // Example: element 0 and template 0 give 9 pt; element 0 and template 10.5 give 10.5.
    resolved.size = font.size > 0 ? font.size : (report.fontSize > 0 ? report.fontSize : 9);
    resolved.bold = font.bold;
    resolved.italic = font.italic;
    resolved.underline = font.underline;
    return resolved;
}
