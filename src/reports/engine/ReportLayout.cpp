/*
 * Turns a template and its data into prepared pages in two passes. Paginator walks the bands in
 * print order and keeps a running y in mm. For each page it yields a list of band placements:
 * which band, at what offset and for which detail row. prepareReport parses every text first and
 * then runs the paginator. It then copies each placed band's elements, shifted by the placement,
 * fills in their fonts and evaluates their texts with a context naming the page, the page count
 * and the detail row.
 */
#include "reports/engine/ReportLayout.h"

#include "reports/engine/ReportExpression.h"

#include <algorithm>
#include <unordered_map>

namespace {

// One printing of a band: where, and for which line.
struct BandPlacement {
    // Points into the template's bands, so a plan is only good while that template lives
    // unchanged.
    const ReportBand* band = nullptr;
    double x = 0; // mm from the paper's left edge
    // Also mm, from the paper's top edge; the band's elements are shifted by x and y.
    double y = 0;
    // The index of the data row for Detail placements; -1 for every other band.
    int detailRow = -1;
};

using PagePlan = std::vector<BandPlacement>;

// run() appends to pages_ without clearing it, so each Paginator yields one plan.
class Paginator {
public:
    Paginator(const ReportTemplate& report, int rowCount) : r_(report), rows_(rowCount)
    {
        const QSizeF size = report.page.size();
        const ReportBand* footer = report.band(BandKind::PageFooter);
        // limit_ is the y where the page footer starts, and every other band must end at or above
        // it. Example: A4 portrait with a bottom margin of 10 and a footer of 8 gives 297 - 10 - 8
        // = 279.
        limit_ = size.height() - report.page.marginBottom - (footer ? footer->height : 0);
    }

    std::vector<PagePlan> run()
    {
        startPage();
        place(BandKind::Master);
        const ReportBand* detail = r_.band(BandKind::Detail);
        const ReportBand* header = r_.band(BandKind::DetailHeader);
        if (header) {
            // Keep the titles with the first line.
            const double needed = header->height + (detail && rows_ > 0 ? detail->height : 0);
            // y_ > bodyTop_ means something already sits in the body; on an empty body the band is
            // placed anyway, since a new page would have no more room.
            if (y_ + needed > limit_ && y_ > bodyTop_)
                newPage();
            place(BandKind::DetailHeader);
        }
        // Set only after the header has been placed, so a break taken for the header itself does
        // not print it twice. It is cleared before the footer bands, so their breaks do not repeat
        // it.
        inDetail_ = true;
        if (detail)
            placeDetails(*detail);
        inDetail_ = false;
        place(BandKind::DetailFooter);
        place(BandKind::Summary);
        finishPage();
        return pages_;
    }

private:
    void startPage()
    {
        pages_.emplace_back();
        y_ = r_.page.marginTop;
        // pages_ already holds the new page, so a size of 1 means the first page.
        if (pages_.size() == 1)
            put(r_.band(BandKind::ReportTitle));
        put(r_.band(BandKind::PageHeader));
        if (inDetail_)
            put(r_.band(BandKind::DetailHeader));
        // Bands put above bodyTop_ are the page's heads; a band that finds only these on the page
        // is placed without a break.
        bodyTop_ = y_;
    }

    void finishPage()
    {
        // The footer goes at limit_, not at y_, so it sits at the same height on every page
        // however full the page is.
        if (const ReportBand* footer = r_.band(BandKind::PageFooter))
            pages_.back().push_back({footer, r_.page.marginLeft, limit_, -1});
    }

    void newPage()
    {
        finishPage();
        startPage();
    }

    void put(const ReportBand* band, double x = -1, int row = -1)
    {
        if (!band)
            return;
        // A negative x stands for the left margin.
        pages_.back().push_back({band, x < 0 ? r_.page.marginLeft : x, y_, row});
        y_ += band->height;
    }

    // A band below what is on the page, on a new page when it does not fit.
    void place(BandKind kind)
    {
        const ReportBand* band = r_.band(kind);
        if (!band)
            return;
        if (y_ + band->height > limit_ && y_ > bodyTop_)
            newPage();
        put(band);
    }

    void placeDetails(const ReportBand& detail)
    {
        // Columns below 1 count as 1.
        const int columns = std::max(1, detail.columns);
        // Example: A4 portrait with 10 mm side margins and 3 columns gives 190 / 3 ≈ 63.3 mm per
        // column.
        const double columnWidth = r_.page.printableWidth() / columns;
        // Each pass prints one line of up to `columns` rows side by side. Example: 7 rows in 3
        // columns give lines of rows 0-2, 3-5 and 6, the last with one label at the left.
        for (int row = 0; row < rows_; row += columns) {
            if (y_ + detail.height > limit_ && y_ > bodyTop_)
                newPage();
            for (int c = 0; c < columns && row + c < rows_; ++c)
                pages_.back().push_back({&detail, r_.page.marginLeft + c * columnWidth, y_, row + c});
            y_ += detail.height;
        }
    }

    const ReportTemplate& r_;
    const int rows_;
    double limit_ = 0;
    double y_ = 0;
    double bodyTop_ = 0;
    bool inDetail_ = false;
    std::vector<PagePlan> pages_;
};

} // namespace

QStringList PreparedReport::texts(int index) const
{
    std::vector<const PlacedElement*> items;
    // at() throws for an index outside the pages. Only Text elements count, so barcode data is
    // left out.
    for (const PlacedElement& e : pages.at(static_cast<size_t>(index)).elements)
        if (e.element.kind == ElementKind::Text)
            items.push_back(&e);
    // Sorted by y, then x, on the paper. The sort is stable, so elements at the same point keep
    // their placement order.
    std::stable_sort(items.begin(), items.end(), [](const PlacedElement* a, const PlacedElement* b) {
        if (a->element.y != b->element.y)
            return a->element.y < b->element.y;
        return a->element.x < b->element.x;
    });
    QStringList result;
    for (const PlacedElement* e : items)
        result << e->text;
    return result;
}

// The parse results are dropped: the loop runs only for the ReportError that a wrong text throws.
void checkReportTexts(const ReportTemplate& report)
{
    for (const ReportBand& band : report.bands)
        for (const ReportElement& e : band.elements)
            if (e.kind == ElementKind::Text || e.kind == ElementKind::Barcode)
                ReportText::parse(e.text);
}

PreparedReport prepareReport(const ReportTemplate& report, const ReportData& data)
{
    // Every text is parsed before anything is laid out, so a wrong
    // expression is reported even when its band would not print.
    std::unordered_map<const ReportElement*, ReportText> texts;
    // Keyed by the element's address inside the const template, which is what the loop below looks
    // up while it walks the same bands.
    for (const ReportBand& band : report.bands)
        for (const ReportElement& e : band.elements)
            if (e.kind == ElementKind::Text || e.kind == ElementKind::Barcode)
                texts.emplace(&e, ReportText::parse(e.text));

    const std::vector<PagePlan> plan = Paginator(report, static_cast<int>(data.details.size())).run();

    PreparedReport prepared;
    prepared.name = report.name;
    prepared.pageSize = report.page.size();
    prepared.orientation = report.page.orientation;
    prepared.pages.resize(plan.size());
    ReportContext context;
    context.data = &data;
    // Pagination does not depend on the texts, so the page count is final before any text is
    // evaluated.
    context.totalPages = static_cast<int>(plan.size());
    // Counts every placement across all pages, so each repeat of a page header and each label of a
    // multi-column line gets its own number.
    int instance = 0;
    for (size_t p = 0; p < plan.size(); ++p) {
        context.page = static_cast<int>(p) + 1;
        for (const BandPlacement& placement : plan[p]) {
            // -1 for every band but Detail.
            context.detailRow = placement.detailRow;
            for (const ReportElement& e : placement.band->elements) {
                PlacedElement placed;
                placed.element = e;
                placed.element.x += placement.x;
                placed.element.y += placement.y;
                // resolveFont always yields at least the default family. So value(0) is the
                // element's family, else the template's, else the default, and the size falls back
                // the same way.
                const ResolvedFont font = resolveFont(report, e.font);
                placed.element.font.family = font.families.value(0);
                placed.element.font.size = font.size;
                placed.band = placement.band->kind;
                placed.bandInstance = instance;
                // Only Text and Barcode elements have an entry; lines, rectangles and images keep
                // an empty text and no number.
                if (const auto it = texts.find(&e); it != texts.end()) {
                    ReportText::Result shown = it->second.evaluate(context, e.format);
                    placed.text = std::move(shown.text);
                    placed.number = shown.number;
                }
                prepared.pages[p].elements.push_back(std::move(placed));
            }
            ++instance;
        }
    }
    return prepared;
}
