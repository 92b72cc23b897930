/*
 * Walks all descendants of a dialog through findChildren, either to empty its inputs or to disable
 * its controls. It also hands a file to the desktop's default program and warns the user when that
 * fails.
 */
#include "framework/FormRoutines.h"

#include "common/UiHost.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDesktopServices>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QUrl>

void ClearInputs(QWidget* dialog)
{
    if (!dialog)
        return;
    // findChildren searches recursively, so the inputs of nested panels are cleared too. Combo
    // boxes and spin boxes keep their current value.
    for (QLineEdit* edit : dialog->findChildren<QLineEdit*>()) {
        // The line edit inside an editable combo box or a spin box belongs to it.
        if (qobject_cast<QComboBox*>(edit->parentWidget()) || qobject_cast<QAbstractSpinBox*>(edit->parentWidget()))
            continue;
        edit->clear();
    }
    for (QPlainTextEdit* memo : dialog->findChildren<QPlainTextEdit*>())
        memo->clear();
    for (QTextEdit* memo : dialog->findChildren<QTextEdit*>())
        memo->clear();
    // This also covers date-only pickers such as DateField, since they derive from QDateTimeEdit.
    for (QDateTimeEdit* picker : dialog->findChildren<QDateTimeEdit*>())
        picker->setDateTime(QDateTime::currentDateTime());
}

void MakeReadOnly(QWidget* dialog)
{
    if (!dialog)
        return;
    // Only the controls themselves: a disabled container would also disable
    // the close button inside it.
    auto isControl = [](QWidget* w) {
        return qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w)
               || qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w) || qobject_cast<QAbstractSpinBox*>(w)
               || qobject_cast<QAbstractItemView*>(w) || qobject_cast<QLabel*>(w);
    };
    // Widgets that are not controls, such as containers, keep their state. Each control is set
    // enabled only when its upper-cased name is BTNCLOSE or BTNPRINT, so those two are enabled
    // even if they were disabled before.
    for (QWidget* w : dialog->findChildren<QWidget*>()) {
        if (!isControl(w))
            continue;
        const QString name = w->objectName().toUpper();
        w->setEnabled(name == QLatin1String("BTNCLOSE") || name == QLatin1String("BTNPRINT"));
    }
}

void OpenWithDesktop(const QString& file)
{
    // The file's existence is checked first, so a missing file and a file no program opens get
    // different warnings.
    if (!QFileInfo::exists(file)) {
        ShowWarning(QStringLiteral("文件不存在：") + file);
        return;
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(file)))
        ShowWarning(QStringLiteral("无法打开文件：") + file + QStringLiteral("\n系统中没有能打开此类文件的程序。"));
}
