// Qt's own dialogs (file choosers, input boxes) speak the program's language.

#include "app/Startup.h"
#include "support/QtPrinters.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// The translations are checked twice, first as raw lookups and then as the button texts of a real
// Qt dialog, so the test fails both when lookups fail and when the dialog's buttons do not show
// the translated texts.
TEST(QtTranslations, FileChoosersAndInputBoxesAreInChinese)
{
    // ASSERT ends the test at once when the translations cannot be loaded, because every
    // comparison below would fail for that same reason.
    ASSERT_TRUE(Startup::loadQtTranslations()) << "qt6-translations-l10n is missing";
    const struct {
        const char* context;
        const char* english;
        QString chinese;
    } texts[] = {
        {"QPlatformTheme", "OK", QStringLiteral("确定")},
        {"QPlatformTheme", "Cancel", QStringLiteral("取消")},
        {"QPlatformTheme", "Save", QStringLiteral("保存")},
        {"QFileDialog", "Look in:", QStringLiteral("查找范围：")},
    };
    // Each English text is looked up in its own Qt context, and the streamed English text names
    // the entry that failed.
    for (const auto& t : texts)
        EXPECT_EQ(QCoreApplication::translate(t.context, t.english), t.chinese) << t.english;

    QInputDialog box;
    // The dialog is shown before its button box is looked up, so the check sees the texts a user
    // would see.
    box.show();
    const auto* buttons = box.findChild<QDialogButtonBox*>();
    // ASSERT rather than EXPECT, because the two button lookups below would dereference a null
    // pointer.
    ASSERT_NE(buttons, nullptr);
    EXPECT_EQ(buttons->button(QDialogButtonBox::Ok)->text(), QStringLiteral("确定"));
    EXPECT_EQ(buttons->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("取消"));
}

} // namespace
