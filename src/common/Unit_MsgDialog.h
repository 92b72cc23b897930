#pragma once

#include "common/UiHost.h"
#include "common/UnitBase.h"

#include <QPoint>

class QLabel;
class QPushButton;
class QFrame;

// The program's own message window: borderless, white with a thin grey
// frame, a title strip with the title and a flat "X", the message, and the
// buttons "是" / "否" ("关闭" alone for information, warnings and errors).
class TfrmMsgDialog : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmMsgDialog(QWidget* parent = nullptr);

    // Puts the texts in place, arranges the buttons for the kind and sizes
    // the window to the message (at least 399 × 187).
    void prepare(MessageKind kind, const QString& title, const QString& message);
    // Shows the window modally; true only when "是" was chosen.
    bool ShowMessage(const QString& title, const QString& message);
    // A question gets a third button, "取消", which the "X" and Esc also mean.
    void offerCancel() { threeWay_ = true; }
    Choice choice() const { return choice_; }

    bool bFlag = false;

    QLabel* titleLabel() const { return lblTitle_; }
    QLabel* messageLabel() const { return lblMessage_; }
    QPushButton* btnOK() const { return btnOK_; }
    QPushButton* btnCancel() const { return btnCancel_; }
    QPushButton* btnAbort() const { return btnAbort_; }
    QPushButton* btnClose() const { return btnX_; }

    static constexpr int kMinWidth = 399;
    static constexpr int kMinHeight = 187;

protected:
    bool enterPressed() override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void answer(bool yes);
    void answer(Choice choice);
    void layoutButtons();

    MessageKind kind_ = MessageKind::Info;
    QFrame* strip_ = nullptr;
    QLabel* lblTitle_ = nullptr;
    QLabel* lblMessage_ = nullptr;
    QPushButton* btnOK_ = nullptr;
    QPushButton* btnCancel_ = nullptr;
    QPushButton* btnAbort_ = nullptr;
    QPushButton* btnX_ = nullptr;
    bool threeWay_ = false;
    Choice choice_ = Choice::No;
    QPoint dragFrom_;
    bool dragging_ = false;
};
