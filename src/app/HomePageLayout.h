#pragma once

#include <QList>
#include <QString>

// What the home page offers: per subject tab its buttons, each leading to a
// main-menu item, or to a popup of them. The page itself only draws this.
namespace HomePageLayout {

struct Entry {
    QString caption;
    QString menuItem;
};

struct Button {
    QString caption;
    QString menuItem;   // empty for a popup button
    QString glyph;      // the character drawn on its icon
    QList<Entry> popup; // the popup's entries, in order
    int step = 0;       // "快速入门": the step the button belongs to (1 to 3)
};

struct Tab {
    QString title;
    QString subtitle;
    QList<Button> buttons;
    bool reportList = false; // a list of the popup's reports beside the buttons
};

const QList<Tab>& tabs();

// The quick-start headings, one per step, and the tutorial link.
const QStringList& quickStartSteps();
const Entry& tutorialLink();

// The tab shown first for the setting iDefaultUI.
int startTab(int iDefaultUI);

// What a click on a button of a screen not in this version says.
inline const QString kNotAvailableText = QStringLiteral("该功能在当前版本中尚未提供。");
inline const QString kDeniedText = QStringLiteral("没有该功能的操作权限，请在系统管理-操作员选项分配操作权限。");

} // namespace HomePageLayout
