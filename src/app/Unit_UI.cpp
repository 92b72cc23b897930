/*
 * Builds the home page as a tab widget with one page per entry of tabs(), in the same order. Each
 * page has a coloured banner. Tab 0 then shows quick-start buttons grouped by step; every other
 * tab shows a grid of buttons and, if the tab asks for one, a report tree. Buttons, menu actions,
 * tree rows and the tutorial link all call perform(), which checks the rights action on the main
 * window and then runs the menu item through TfrmMain. Whether each control is enabled is decided
 * once, while the page is built.
 */
#include "app/Unit_UI.h"

#include "app/HomePageLayout.h"
#include "app/SalesPeriodItems.h"
#include "app/UnitMain.h"
#include "common/UiHost.h"

#include <QAction>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace HomePageLayout;

namespace {

// One colour per subject tab, for its button icons and banner.
const QColor kTabColours[] = {QColor(0x2f, 0x80, 0xed), QColor(0x27, 0xae, 0x60), QColor(0xeb, 0x57, 0x57),
                              QColor(0xf2, 0x99, 0x4a), QColor(0x9b, 0x51, 0xe0), QColor(0x16, 0xa0, 0x85),
                              QColor(0x56, 0x6b, 0x87)};

QColor tabColour(int tab)
{
    // The modulo makes the colours repeat: with 7 colours, tab 9 gets colour 2.
    return kTabColours[tab % std::size(kTabColours)];
}

// A rounded tile in the subject's colour with one character on it.
QIcon glyphIcon(const QString& glyph, const QColor& colour)
{
    const int size = 64;
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The vertical gradient runs from a lighter shade at the top to a darker one at the bottom of
    // the 64-pixel tile.
    QLinearGradient fill(0, 0, 0, size);
    fill.setColorAt(0, colour.lighter(125));
    fill.setColorAt(1, colour.darker(110));
    QPainterPath tile;
    // The tile is inset by 2 pixels on every side, giving a 60x60 rounded square with 14-pixel
    // corners, so the antialiased edge stays inside the pixmap.
    tile.addRoundedRect(QRectF(2, 2, size - 4, size - 4), 14, 14);
    p.fillPath(tile, fill);
    QFont font;
    font.setPixelSize(30);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, glyph);
    return QIcon(pixmap);
}

// The selectors match object names set in this file (pgcUI, lstReports) and the "class" properties
// set on buttons and labels (homeButton, stepHeading, bannerTitle, bannerText). If either side is
// renamed, the style no longer applies.
const char* kStyle = R"(
TfrmUI { background: #f6f8fb; }
QTabWidget#pgcUI::pane { border: none; background: #f6f8fb; }
QTabWidget#pgcUI > QTabBar::tab { padding: 8px 22px; font-size: 14px; color: #445; background: #e9edf3;
    border: none; margin-right: 2px; border-top-left-radius: 6px; border-top-right-radius: 6px; }
QTabWidget#pgcUI > QTabBar::tab:selected { background: #ffffff; color: #1a4fa0; font-weight: bold; }
QToolButton.homeButton { border: 1px solid transparent; border-radius: 12px; padding: 10px; font-size: 14px;
    color: #2b2f36; background: #ffffff; }
QToolButton.homeButton:hover { color: red; border-color: #d7e3f4; background: #f0f6ff; }
QToolButton.homeButton:disabled { color: #a0a6ae; }
QToolButton.homeButton::menu-indicator { image: none; }
QLabel.stepHeading { font-size: 15px; font-weight: bold; color: #1a4fa0; padding-top: 6px; }
QLabel.bannerTitle { font-size: 22px; font-weight: bold; color: #ffffff; }
QLabel.bannerText { font-size: 13px; color: #f2f6ff; }
QTreeWidget#lstReports { border: 1px solid #dde3ea; border-radius: 8px; background: #ffffff; font-size: 13px; }
QTreeWidget#lstReports::item:hover { color: red; }
)";

} // namespace

TfrmUI::TfrmUI(TfrmMain& main, int iDefaultUI, QWidget* parent) : QWidget(parent), main_(main)
{
    setObjectName(QStringLiteral("frmUI"));
    setWindowTitle(QStringLiteral("软件首页"));
    // This attribute is needed for a plain QWidget subclass to paint the TfrmUI background rule
    // from the style sheet.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QString::fromLatin1(kStyle));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    pages_ = new QTabWidget(this);
    pages_->setObjectName(QStringLiteral("pgcUI"));
    layout->addWidget(pages_);
    // The tab index equals the index into tabs(). buildPage, tabColour and the button lookups all
    // depend on this.
    for (int i = 0; i < tabs().size(); ++i)
        pages_->addTab(buildPage(i), tabs()[i].title);
    // The stored default-UI setting chooses the opening tab through startTab.
    pages_->setCurrentIndex(startTab(iDefaultUI));
}

void TfrmUI::closeEvent(QCloseEvent* event)
{
    event->ignore(); // the home page stays for the life of the main window
}

bool TfrmUI::eventFilter(QObject* watched, QEvent* event)
{
    // Disabled buttons still see the mouse through a filter; the button itself ignores it.
    auto* button = qobject_cast<QToolButton*>(watched);
    // Only a left-button release on a disabled tool button is consumed and answered. Presses,
    // hovers and all events on enabled buttons go on to the base filter.
    if (button && !button->isEnabled() && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        ShowInfo(kNotAvailableText);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

bool TfrmUI::available(const QString& menuItem) const
{
    return main_.isAvailable(menuItem);
}

void TfrmUI::perform(const QString& menuItem, const QString& rightsItem)
{
    // If no action is found for the rights item, the menu item still runs. Only an action that
    // exists and is disabled blocks it with kDeniedText.
    QAction* rights = main_.menuItem(rightsItem.isEmpty() ? menuItem : rightsItem);
    if (rights && !rights->isEnabled()) {
        ShowError(kDeniedText);
        return;
    }
    main_.runMenuItem(menuItem);
}

QWidget* TfrmUI::buildPage(int tabIndex)
{
    const Tab& tab = tabs()[tabIndex];
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(14);

    auto* banner = new QWidget(page);
    banner->setAttribute(Qt::WA_StyledBackground);
    const QColor colour = tabColour(tabIndex);
    // The banner gradient runs left to right, from the tab colour to a shade 40% lighter.
    banner->setStyleSheet(QStringLiteral("background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 %1, stop:1 %2);"
                                         "border-radius: 10px;")
                              .arg(colour.name(), colour.lighter(140).name()));
    auto* bannerLayout = new QVBoxLayout(banner);
    bannerLayout->setContentsMargins(20, 12, 20, 12);
    auto* title = new QLabel(tab.title, banner);
    title->setProperty("class", QStringLiteral("bannerTitle"));
    auto* subtitle = new QLabel(tab.subtitle, banner);
    subtitle->setProperty("class", QStringLiteral("bannerText"));
    bannerLayout->addWidget(title);
    bannerLayout->addWidget(subtitle);
    layout->addWidget(banner);

    // Tab 0 is the quick-start page. It has no grid and no report list.
    if (tabIndex == 0) {
        layout->addWidget(buildQuickStart(tabIndex), 1);
        return page;
    }
    auto* body = new QHBoxLayout;
    auto* grid = new QGridLayout;
    grid->setSpacing(14);
    const int columns = 4;
    // Buttons fill the grid row by row, four to a row. For example, button 5 goes to row 1, column
    // 1.
    for (int i = 0; i < tab.buttons.size(); ++i)
        grid->addWidget(buildButton(tabIndex, i), i / columns, i % columns, Qt::AlignTop | Qt::AlignLeft);
    // The stretch row is the first row after the buttons, found by rounding up. With 9 buttons,
    // (9+3)/4 = 3, so rows 0 to 2 hold buttons and row 3 takes the spare height. Column 4 takes
    // the spare width the same way, which keeps the buttons at the top left.
    grid->setRowStretch(int(tab.buttons.size() + columns - 1) / columns, 1);
    grid->setColumnStretch(columns, 1);
    // The grid and the report list share the width in a 3:2 ratio.
    body->addLayout(grid, 3);
    if (tab.reportList)
        body->addWidget(buildReportList(tabIndex), 2);
    layout->addLayout(body, 1);
    return page;
}

QWidget* TfrmUI::buildQuickStart(int tabIndex)
{
    const Tab& tab = tabs()[tabIndex];
    auto* area = new QWidget;
    auto* layout = new QVBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    // Steps are numbered from 1, and heading step-1 labels them. A tab-0 button is shown only
    // under the step equal to its own step value, so a button whose step is outside 1..size never
    // appears.
    for (int step = 1; step <= quickStartSteps().size(); ++step) {
        auto* heading = new QLabel(quickStartSteps()[step - 1], area);
        heading->setProperty("class", QStringLiteral("stepHeading"));
        layout->addWidget(heading);
        auto* row = new QHBoxLayout;
        row->setSpacing(14);
        for (int i = 0; i < tab.buttons.size(); ++i)
            if (tab.buttons[i].step == step)
                row->addWidget(buildButton(tabIndex, i));
        row->addStretch(1);
        layout->addLayout(row);
    }
    auto* tutorial = new QLabel(QStringLiteral("<a href=\"#\">%1</a>").arg(tutorialLink().caption), area);
    tutorial->setObjectName(QStringLiteral("lblTutorial"));
    tutorial->setStyleSheet(QStringLiteral("font-size: 14px; padding-top: 10px;"));
    // The link's href is never used. Activating the link runs the tutorial menu item.
    connect(tutorial, &QLabel::linkActivated, this, [this] { perform(tutorialLink().menuItem); });
    layout->addWidget(tutorial);
    layout->addStretch(1);
    return area;
}

QWidget* TfrmUI::buildButton(int tabIndex, int buttonIndex)
{
    const Button& spec = tabs()[tabIndex].buttons[buttonIndex];
    auto* button = new QToolButton;
    button->setProperty("class", QStringLiteral("homeButton"));
    button->setText(spec.caption);
    button->setIcon(glyphIcon(spec.glyph, tabColour(tabIndex)));
    button->setIconSize(QSize(56, 56));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setMinimumSize(132, 108);
    button->setCursor(Qt::PointingHandCursor);
    // Every button gets the filter, so a disabled one can still report kNotAvailableText when
    // clicked.
    button->installEventFilter(this);
    // A button without a popup runs its own menu item, and is enabled only when that item is
    // available.
    if (spec.popup.isEmpty()) {
        button->setEnabled(available(spec.menuItem));
        const QString item = spec.menuItem;
        connect(button, &QToolButton::clicked, this, [this, item] { perform(item); });
        return button;
    }
    auto* menu = new QMenu(button);
    bool any = false;
    for (const Entry& e : spec.popup) {
        // A sales-period entry becomes a submenu with two variants. Each variant is enabled by its
        // own item and runs with the period entry as its rights item.
        if (const SalesPeriodItem* period = salesPeriodItem(e.menuItem)) {
            QMenu* variants = menu->addMenu(e.caption);
            const struct {
                QString caption;
                QString item;
            } choices[] = {{QStringLiteral("按整单统计"), period->billItem},
                           {QStringLiteral("按商品统计"), period->goodsItem}};
            for (const auto& c : choices) {
                QAction* a = variants->addAction(c.caption);
                a->setEnabled(available(c.item));
                const QString item = c.item;
                const QString rights = e.menuItem;
                connect(a, &QAction::triggered, this, [this, item, rights] { perform(item, rights); });
            }
            // The submenu is enabled by the period entry's own availability, whatever the state of
            // its two variants.
            variants->menuAction()->setEnabled(available(e.menuItem));
            any = any || available(e.menuItem);
            continue;
        }
        QAction* a = menu->addAction(e.caption);
        a->setEnabled(available(e.menuItem));
        // The button stays enabled if at least one entry is available. If none is, the whole
        // button is greyed and the event filter answers clicks on it.
        any = any || a->isEnabled();
        const QString item = e.menuItem;
        connect(a, &QAction::triggered, this, [this, item] { perform(item); });
    }
    button->setMenu(menu);
    // InstantPopup opens the menu on the first click. Entries run only through their actions.
    button->setPopupMode(QToolButton::InstantPopup);
    button->setEnabled(any);
    return button;
}

QTreeWidget* TfrmUI::buildReportList(int tabIndex)
{
    auto* list = new QTreeWidget;
    list->setObjectName(QStringLiteral("lstReports"));
    list->setHeaderLabel(QStringLiteral("统计报表"));
    list->header()->setVisible(false);
    list->setRootIsDecorated(true);
    list->setCursor(Qt::PointingHandCursor);
    const int rowHeight = 30;
    // Each row carries its menu item and its rights item in these roles, for the click handler
    // below.
    enum { ItemRole = Qt::UserRole, RightsRole };
    auto addRow = [&](QTreeWidgetItem* row, const QString& item, const QString& rights) {
        row->setData(0, ItemRole, item);
        row->setData(0, RightsRole, rights);
        row->setSizeHint(0, QSize(0, rowHeight));
        row->setDisabled(!available(item));
    };
    // The list is built from the popup entries of every button on the tab. Buttons without a popup
    // add no rows.
    for (const Button& b : tabs()[tabIndex].buttons) {
        for (const Entry& e : b.popup) {
            auto* row = new QTreeWidgetItem(list, {e.caption});
            const SalesPeriodItem* period = salesPeriodItem(e.menuItem);
            // A period row gets an empty menu item, so clicking it does nothing; only its two
            // child rows run reports. Plain rows get an empty rights item, so perform checks the
            // item itself.
            addRow(row, period ? QString() : e.menuItem, QString());
            row->setSizeHint(0, QSize(0, rowHeight));
            if (!period)
                continue;
            // This replaces the enabled state that addRow worked out from the empty item. The
            // period row is greyed by the availability of the period entry.
            row->setDisabled(!available(e.menuItem));
            addRow(new QTreeWidgetItem(row, {QStringLiteral("按整单统计")}), period->billItem, e.menuItem);
            addRow(new QTreeWidgetItem(row, {QStringLiteral("按商品统计")}), period->goodsItem, e.menuItem);
        }
    }
    // The tree is expanded so the two variants under each period are visible at once.
    list->expandAll();
    connect(list, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* row) {
        const QString item = row->data(0, ItemRole).toString();
        // Clicks on disabled rows, or on rows without a menu item, are ignored.
        if (!item.isEmpty() && !row->isDisabled())
            perform(item, row->data(0, RightsRole).toString());
    });
    return list;
}
