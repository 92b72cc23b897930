// What every window shares: Enter walks through the fields; Esc closes
// pop-ups but neither tab pages nor entry screens.

#include "common/UnitBase.h"
#include "framework/UnitBaseBaseInfoInputForm.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// A minimal TfrmBase: two line edits and a default 确定 button that counts its clicks, to see
// whether Enter presses it.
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
    // The form is made active and pending events are processed so that setFocus really takes
    // effect, as the ASSERT confirms.
    QApplication::setActiveWindow(&form);
    form.first->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(form.first->hasFocus());
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(form.first, &enter);
    EXPECT_TRUE(form.second->hasFocus());
    EXPECT_EQ(form.okClicks, 0);
    EXPECT_TRUE(form.isVisible());
    // Buttons in a TfrmBase get the pointing-hand cursor.
    EXPECT_EQ(form.ok->cursor().shape(), Qt::PointingHandCursor);
}

TEST(BaseForm, EscClosesAPopUpButNeitherATabPageNorAnEntryScreen)
{
    struct Case {
        const char* what;
        // make builds the widget tree and returns its top-level owner, which frees everything;
        // through the reference it hands back the TfrmBase under test, which for the tab page is a
        // child of the owner.
        std::function<std::unique_ptr<QWidget>(TfrmBase*&)> make; // returns the owner, sets the window
        bool closes;
    };
    const Case cases[] = {
        {"a pop-up",
         [](TfrmBase*& w) {
             auto f = std::make_unique<TwoFields>();
             w = f.get();
             return f;
         },
         true},
        {"a tab page",
         [](TfrmBase*& w) {
             auto tabs = std::make_unique<QTabWidget>();
             auto* page = new TwoFields;
             // Qt::Widget turns the form into a page embedded in the tab widget instead of a
             // window of its own.
             page->setWindowFlags(Qt::Widget);
             tabs->addTab(page, QStringLiteral("商品资料"));
             w = page;
             return std::unique_ptr<QWidget>(std::move(tabs));
         },
         false},
        {"an entry screen",
         [](TfrmBase*& w) {
             auto f = std::make_unique<TfrmBaseInput>();
             w = f.get();
             return f;
         },
         false},
    };
    for (const Case& c : cases) {
        TfrmBase* window = nullptr;
        const std::unique_ptr<QWidget> owner = c.make(window);
        owner->show();
        int rejected = 0;
        // Connecting to QDialog::rejected relies on TfrmBase being a QDialog.
        QObject::connect(window, &QDialog::rejected, [&] { ++rejected; });
        // Esc is sent twice, to the focused field or else to the form itself, and a window that
        // must stay open has to survive both presses.
        for (int i = 0; i < 2; ++i) {
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(window->focusWidget() ? window->focusWidget() : window, &esc);
        }
        EXPECT_EQ(rejected > 0, c.closes) << c.what;
        EXPECT_EQ(window->isVisible(), !c.closes) << c.what;
    }
}

} // namespace
