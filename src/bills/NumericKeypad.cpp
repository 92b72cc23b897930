/*
 * Builds a floating keypad panel whose buttons become synthetic key presses and releases sent to
 * the widget with the application focus, so an editor under the panel receives what is typed. The
 * buttons never take the focus, which keeps that editor focused between clicks. Pressing on the
 * panel and moving with the left button held drags it within its parent.
 */
#include "bills/NumericKeypad.h"

#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>

namespace {
const QString kBackspace = QStringLiteral("←");
const QString kEnter = QStringLiteral("回车");
} // namespace

TNumericKeypad::TNumericKeypad(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("pnlKeypad"));
    setAccessibleName(QStringLiteral("数字键盘"));
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    setCursor(Qt::SizeAllCursor);
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    btnClose = new QPushButton(QStringLiteral("X"), this);
    btnClose->setObjectName(QStringLiteral("btnKeypadClose"));
    btnClose->setAccessibleName(QStringLiteral("关闭数字键盘"));
    btnClose->setFocusPolicy(Qt::NoFocus);
    btnClose->setAutoDefault(false);
    btnClose->setCursor(Qt::PointingHandCursor);
    layout->addWidget(btnClose, 0, 3);
    // Fourteen keys fill rows 1 to 4, four per row (i / 4 and i % 4), and row 0 holds only the
    // close button at column 3. Enter is index 13, so it lands on row 4, column 1, and spans the
    // last three columns beside 0.
    const QStringList keys = {QStringLiteral("7"), QStringLiteral("8"),
                              QStringLiteral("9"), kBackspace,
                              QStringLiteral("4"), QStringLiteral("5"),
                              QStringLiteral("6"), QStringLiteral("-"),
                              QStringLiteral("1"), QStringLiteral("2"),
                              QStringLiteral("3"), QStringLiteral("."),
                              QStringLiteral("0"), kEnter};
    for (int i = 0; i < keys.size(); ++i) {
        auto* b = new QPushButton(keys[i], this);
        b->setObjectName(QStringLiteral("btnKey%1").arg(i));
        b->setAccessibleName(keys[i]);
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoDefault(false);
        b->setMinimumSize(40, 34);
        b->setCursor(Qt::PointingHandCursor);
        const int row = 1 + i / 4;
        const int column = i % 4;
        if (keys[i] == kEnter)
            layout->addWidget(b, row, column, 1, 3);
        else
            layout->addWidget(b, row, column);
        // Copied on each pass so each button's lambda sends its own key.
        const QString key = keys[i];
        connect(b, &QPushButton::clicked, this, [this, key] { press(key); });
    }
    connect(btnClose, &QPushButton::clicked, this, &TNumericKeypad::closeClicked);
    adjustSize();
}

void TNumericKeypad::press(const QString& key)
{
    QWidget* target = QApplication::focusWidget();
    // With no focused widget there is nowhere to type, so the key is dropped.
    if (!target)
        return;
    int code = 0;
    QString text = key;
    if (key == kBackspace) {
        code = Qt::Key_Backspace;
        text.clear();
    } else if (key == kEnter) {
        code = Qt::Key_Return;
        text = QStringLiteral("\r");
    } else if (key == u".") {
        code = Qt::Key_Period;
    } else if (key == u"-") {
        code = Qt::Key_Minus;
    } else {
        // Digit key codes run consecutively from Key_0, so "7" gives Key_0 + 7, which is Key_7,
        // and the event text stays the digit itself.
        code = Qt::Key_0 + key.toInt();
    }
    QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    // The grid may have opened an editor for the key; the release goes to
    // whatever has the focus now.
    QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier, text);
    QApplication::sendEvent(QApplication::focusWidget() ? QApplication::focusWidget() : target, &release);
}

void TNumericKeypad::mousePressEvent(QMouseEvent* event)
{
    dragFrom_ = event->position().toPoint();
    QFrame::mousePressEvent(event);
}

void TNumericKeypad::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() & Qt::LeftButton) {
        // Subtracting the grab point keeps the spot first pressed under the cursor: pressed at
        // (10, 5) and now at (30, 5) in panel coordinates, the panel moves 20 pixels right.
        QPoint to = mapToParent(event->position().toPoint() - dragFrom_);
        if (parentWidget()) {
            const QRect area = parentWidget()->rect();
            // Keeps the panel inside the parent. The max with 0 stops the upper bound falling
            // below the lower when the panel is larger than the parent: with a parent 150 wide and
            // a panel 200 wide, x is pinned to 0.
            to.setX(std::clamp(to.x(), 0, std::max(0, area.width() - width())));
            to.setY(std::clamp(to.y(), 0, std::max(0, area.height() - height())));
        }
        move(to);
    }
    QFrame::mouseMoveEvent(event);
}
