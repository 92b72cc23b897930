// What escapes an event handler is shown and logged, and the program goes on.

#include "app/ProgramApplication.h"
#include "data/fb/Error.h"
#include "support/ScriptedHost.h"

#include <QMouseEvent>
#include <QPushButton>
#include <gtest/gtest.h>

#include <stdexcept>

namespace {

void click(QPushButton& button)
{
    const QPointF at(button.width() / 2.0, button.height() / 2.0);
    QMouseEvent press(QEvent::MouseButtonPress, at, button.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, button.mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(&button, &press);
    QApplication::sendEvent(&button, &release);
}

TEST(ProgramApplication, AnErrorEscapingAClickIsShownAndLoggedAndTheProgramGoesOn)
{
    ASSERT_NE(dynamic_cast<ProgramApplication*>(QCoreApplication::instance()), nullptr);
    struct Case {
        const char* what;
        std::function<void()> fail;
        QString shown;
    };
    const Case cases[] = {
        {"database", [] { throw fb::Error(QStringLiteral("Unable to complete network request")); },
         QStringLiteral("错误信息：Unable to complete network request")},
        {"other", [] { throw std::runtime_error("bad state"); }, QStringLiteral("错误信息：bad state")},
        {"unknown", [] { throw 42; }, QStringLiteral("错误信息：未知错误。")},
    };
    for (const Case& c : cases) {
        ScriptedHost ui;
        QStringList log;
        ProgramApplication::setLog([&](const QString& text) { log << text; });
        QPushButton button(QStringLiteral("保存(&S)"));
        button.resize(80, 24);
        button.show();
        int clicks = 0;
        QObject::connect(&button, &QPushButton::clicked, [&] {
            ++clicks;
            c.fail();
        });
        click(button);
        ui.expectError(c.shown);
        EXPECT_EQ(log, QStringList{QStringLiteral("未处理的错误：") + c.shown.mid(5)}) << c.what;
        ProgramApplication::setLog({});
        click(button); // still alive and answering
        ui.expectError(c.shown);
        EXPECT_EQ(clicks, 2) << c.what;
        ui.expectNothingMore();
    }
}

} // namespace
