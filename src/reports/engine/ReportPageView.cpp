/*
 * Builds the preview widget: a toolbar of page and zoom controls over a scroll area that holds one
 * label showing the current page as a pixmap. Every change of report, page or zoom goes through
 * render(). render() updates the page label and the button states and repaints the page through
 * renderReportPage at the screen's resolution times the zoom. page_ and zoom_ are the only state.
 * The buttons, keys and combo all feed showPage and setZoom, which clamp their input.
 */
#include "reports/engine/ReportPageView.h"

#include "framework/FormWidgets.h"
#include "reports/engine/ReportPainter.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace {

// The zoom percentages offered in the combo and stepped through by the zoom buttons. They must
// stay ascending for the binary searches below.
constexpr std::array<int, 8> kZoomSteps = {25, 50, 75, 100, 125, 150, 200, 300};

} // namespace

ReportPageView::ReportPageView(QWidget* parent) : QWidget(parent)
{
    btnFirst = makeButton(QStringLiteral("首页"), "btnFirst", this);
    btnPrior = makeButton(QStringLiteral("上一页"), "btnPrior", this);
    btnNext = makeButton(QStringLiteral("下一页"), "btnNext", this);
    btnLast = makeButton(QStringLiteral("末页"), "btnLast", this);
    btnZoomOut = makeButton(QStringLiteral("缩小"), "btnZoomOut", this);
    btnZoomIn = makeButton(QStringLiteral("放大"), "btnZoomIn", this);
    cbZoom = new QComboBox(this);
    cbZoom->setObjectName(QStringLiteral("cbZoom"));
    cbZoom->setAccessibleName(QStringLiteral("显示比例"));
    for (int step : kZoomSteps)
        cbZoom->addItem(QStringLiteral("%1%").arg(step), step);
    lblPage = new QLabel(this);
    lblPage->setObjectName(QStringLiteral("lblPage"));

    // No parent here: setWidget below hands the label to the scroll area.
    pageImage = new QLabel;
    pageImage->setObjectName(QStringLiteral("pageImage"));
    pageImage->setAlignment(Qt::AlignCenter);
    scroll_ = new QScrollArea(this);
    scroll_->setWidget(pageImage);
    scroll_->setWidgetResizable(true);
    scroll_->setAlignment(Qt::AlignCenter);
    scroll_->setStyleSheet(QStringLiteral("QScrollArea{background:#808080;} QLabel#pageImage{background:#808080;}"));

    auto* bar = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{btnFirst, btnPrior, lblPage, btnNext, btnLast})
        bar->addWidget(w);
    bar->addSpacing(16);
    bar->addWidget(btnZoomOut);
    bar->addWidget(cbZoom);
    bar->addWidget(btnZoomIn);
    bar->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(bar);
    layout->addWidget(scroll_, 1);

    connect(btnFirst, &QPushButton::clicked, this, [this] { showPage(0); });
    // Out-of-range indexes are left to showPage to clamp.
    connect(btnPrior, &QPushButton::clicked, this, [this] { showPage(page_ - 1); });
    connect(btnNext, &QPushButton::clicked, this, [this] { showPage(page_ + 1); });
    connect(btnLast, &QPushButton::clicked, this, [this] { showPage(report_.pageCount() - 1); });
    connect(btnZoomIn, &QPushButton::clicked, this, [this] {
        // upper_bound gives the first step above the current percent. Example: 110% goes to 125%;
        // at 300% it stays at 300%.
        const auto next = std::upper_bound(kZoomSteps.begin(), kZoomSteps.end(), qRound(zoom_ * 100));
        setZoom((next == kZoomSteps.end() ? kZoomSteps.back() : *next) / 100.0);
    });
    connect(btnZoomOut, &QPushButton::clicked, this, [this] {
        // lower_bound gives the first step at or above the current percent, and the one before it
        // is the next smaller. Example: 110% and 125% both go to 100%; at 25% it stays.
        auto prior = std::lower_bound(kZoomSteps.begin(), kZoomSteps.end(), qRound(zoom_ * 100));
        setZoom((prior == kZoomSteps.begin() ? kZoomSteps.front() : *std::prev(prior)) / 100.0);
    });
    // activated fires only on the user's choice, so setCurrentIndex in setZoom does not come back
    // here.
    connect(cbZoom, &QComboBox::activated, this,
            [this](int index) { setZoom(cbZoom->itemData(index).toInt() / 100.0); });
    // Also does the first render, which shows an empty report as page 0 of 0.
    setZoom(1.0);
}

void ReportPageView::setReport(PreparedReport report)
{
    report_ = std::move(report);
    // Keeps the same page number when the new report has it, else the nearest page; with no pages,
    // 0.
    page_ = std::clamp(page_, 0, std::max(0, report_.pageCount() - 1));
    render();
}

void ReportPageView::showPage(int index)
{
    const int clamped = std::clamp(index, 0, std::max(0, report_.pageCount() - 1));
    // A null pixmap means nothing has been drawn yet, so the same page is rendered anyway.
    if (clamped == page_ && !pageImage->pixmap().isNull())
        return;
    page_ = clamped;
    render();
}

void ReportPageView::setZoom(double zoom)
{
    zoom_ = std::clamp(zoom, 0.25, 4.0);
    // Only a zoom that equals one of the steps selects a combo entry; 110% leaves the combo where
    // it was.
    const int index = cbZoom->findData(qRound(zoom_ * 100));
    if (index >= 0)
        cbZoom->setCurrentIndex(index);
    render();
}

void ReportPageView::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_PageDown: showPage(page_ + 1); break;
    case Qt::Key_PageUp: showPage(page_ - 1); break;
    case Qt::Key_Home: showPage(0); break;
    case Qt::Key_End: showPage(report_.pageCount() - 1); break;
    // Other keys go to QWidget and are not accepted here.
    default: QWidget::keyPressEvent(event); return;
    }
    event->accept();
}

void ReportPageView::render()
{
    const int count = report_.pageCount();
    // With no pages the label reads page 0 of 0 and all four page buttons are disabled.
    lblPage->setText(QStringLiteral("第 %1 页 / 共 %2 页").arg(count ? page_ + 1 : 0).arg(count));
    btnFirst->setEnabled(page_ > 0);
    btnPrior->setEnabled(page_ > 0);
    btnNext->setEnabled(page_ + 1 < count);
    btnLast->setEnabled(page_ + 1 < count);
    if (count == 0) {
        pageImage->clear();
        return;
    }
    const double ratio = devicePixelRatioF();
    // Rendered at logical DPI x zoom x device pixel ratio, then tagged with that ratio so it shows
    // at the logical size but sharp. Example: 96 dpi at 100% with ratio 2 gives a 192 dpi image
    // shown as if 96.
    QPixmap pixmap = QPixmap::fromImage(renderReportPage(report_, page_, logicalDpiX() * zoom_ * ratio));
    pixmap.setDevicePixelRatio(ratio);
    pageImage->setPixmap(pixmap);
}
