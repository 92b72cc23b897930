// The rights services of the data module that touch widgets: the main menu
// and the controls of a screen.

#include "data/UnitDm.h"

#include <QAction>
#include <QWidget>

// Looks up the screen's mainKey from the first row whose module name matches the trimmed name in
// any letter case. If no row matches, screenKey stays 0 and the rows with upKey 0 are used.
// Controls are only ever disabled here, never re-enabled.
void Tdm::ModuleIfTrue(const QString& moduleName, QWidget* screen)
{
    if (!screen || isAdministrator())
        return;
    int screenKey = 0;
    for (const RightRow& r : rights_) {
        if (r.moduleEnName.compare(moduleName.trimmed(), Qt::CaseInsensitive) == 0) {
            screenKey = r.mainKey;
            break;
        }
    }
    for (const RightRow& r : rights_) {
        if (r.upKey != screenKey || r.canPop != 0)
            continue;
        const QString name = r.moduleEnName.toLower();
        for (QWidget* w : screen->findChildren<QWidget*>())
            if (w->objectName().toLower() == name)
                w->setEnabled(false);
        for (QAction* a : screen->findChildren<QAction*>())
            if (a->objectName().toLower() == name)
                a->setEnabled(false);
    }
}

void Tdm::MenuPop(const QList<QAction*>& secondLevelItems)
{
    if (isAdministrator())
        return;
    // Every matching row with ifForm 1 sets the item's state, so when several rows match, the last
    // one in rights_ decides. For example, canPop 2 counts as not allowed.
    for (QAction* item : secondLevelItems) {
        for (const RightRow& r : rights_) {
            if (r.ifForm == 1 && r.moduleEnName.toUpper() == item->objectName().toUpper())
                item->setEnabled(r.canPop == 1);
        }
    }
}
