#pragma once

#include <QFrame>
#include <QPoint>

class QPushButton;

// The on-screen numeric keypad of the bill-entry screens: a small panel that
// floats in front of the line grid, types into whatever has the focus and
// can be dragged by its border. Its keys never take the focus themselves, so
// an open cell editor keeps it.
class TNumericKeypad : public QFrame {
    Q_OBJECT
public:
    explicit TNumericKeypad(QWidget* parent = nullptr);

    QPushButton* btnClose = nullptr; // "X"

    // Sends the key of a keypad button ("7", ".", "-", "←", "回车").
    void press(const QString& key);

signals:
    void closeClicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QPoint dragFrom_;
};
