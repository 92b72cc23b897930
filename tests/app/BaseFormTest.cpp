// What every window shares: Enter walks through the fields.

#include "common/UnitBase.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

class TwoFields : public TfrmBase {
public:
    TwoFields()
    {
        auto* layout = new QVBoxLayout(this);
        first = new QLineEdit(this);
        second = new QLineEdit(this);
        ok = new QPushButton(QStringLiteral("确定"), this);
        ok->setDefault(true);
        layout->addWidget(first);
        layout->addWidget(second);
        layout->addWidget(ok);
        connect(ok, &QPushButton::clicked, this, [this] { ++okClicks; });
    }
    QLineEdit* first;
    QLineEdit* second;
    QPushButton* ok;
    int okClicks = 0;
};

TEST(BaseForm, EnterMovesToTheNextFieldInsteadOfPressingTheDefaultButton)
{
    TwoFields form;
    form.show();
    QApplication::setActiveWindow(&form);
    form.first->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(form.first->hasFocus());
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(form.first, &enter);
    EXPECT_TRUE(form.second->hasFocus());
    EXPECT_EQ(form.okClicks, 0);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.ok->cursor().shape(), Qt::PointingHandCursor);
}

} // namespace
