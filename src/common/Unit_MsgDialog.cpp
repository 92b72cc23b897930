/*
 * Builds and runs the program's own modal message window. The constructor creates the title strip,
 * the message label and all four buttons once. prepare() fills in the texts, colours the strip by
 * kind, chooses which buttons show, sizes the window to the message and then calls layoutButtons()
 * to place every child. ShowMessage() runs the window with exec() and returns bFlag, which
 * answer() sets whichever way the window was answered: a button, Enter, Esc or the X; choice()
 * keeps the three-way result. offerCancel() has to come before prepare(), because prepare() reads
 * threeWay_ to decide whether 取消 shows.
 */
#include "common/Unit_MsgDialog.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>

namespace {

// Sizes in pixels. Every position in layoutButtons() and the message placement in prepare() is
// derived from these.
constexpr int kStripHeight = 32;
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 30;
constexpr int kMargin = 20;
constexpr int kMaxTextWidth = 900; // longer lines wrap instead of widening the box further

// colour is the button's background at rest and hover its background under the mouse; both are
// inserted into the style sheet exactly as given.
QString buttonStyle(const char* colour, const char* hover)
{
    return QStringLiteral("QPushButton{background:%1;border:none;color:#FFFFFF;font-size:10pt;}"
                          "QPushButton:hover{background:%2;}")
        .arg(QLatin1String(colour), QLatin1String(hover));
}

} // namespace

TfrmMsgDialog::TfrmMsgDialog(QWidget* parent) : TfrmBase(parent)
{
    setObjectName(QStringLiteral("frmMsgDialog"));
    // Frameless, so there is no system title bar: the strip built below stands in for it, and
    // eventFilter() lets the user drag the window by it.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setStyleSheet(QStringLiteral("TfrmMsgDialog{background:#FFFFFF;border:1px solid #A0A0A0;}"));

    strip_ = new QFrame(this);
    strip_->setObjectName(QStringLiteral("pnlTitle"));
    // The strip and the title label both route their events through this dialog's eventFilter(),
    // so pressing on the title text drags as well as pressing on the bare strip.
    strip_->installEventFilter(this);
    lblTitle_ = new QLabel(strip_);
    lblTitle_->setObjectName(QStringLiteral("lblTitle"));
    lblTitle_->installEventFilter(this);
    btnX_ = new QPushButton(QStringLiteral("X"), strip_);
    btnX_->setObjectName(QStringLiteral("btnX"));
    btnX_->setFlat(true);
    btnX_->setAccessibleName(QStringLiteral("关闭窗口"));
    // The X gives the same answer as Esc: Cancel when a third choice is offered, otherwise No.
    connect(btnX_, &QPushButton::clicked, this, [this] { answer(threeWay_ ? Choice::Cancel : Choice::No); });

    lblMessage_ = new QLabel(this);
    lblMessage_->setObjectName(QStringLiteral("lblMessage"));
    lblMessage_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    btnOK_ = new QPushButton(QStringLiteral("是"), this);
    btnOK_->setObjectName(QStringLiteral("btnOK"));
    btnOK_->setStyleSheet(buttonStyle("#77B8F9", "#238CF5"));
    connect(btnOK_, &QPushButton::clicked, this, [this] { answer(true); });
    btnCancel_ = new QPushButton(QStringLiteral("否"), this);
    btnCancel_->setObjectName(QStringLiteral("btnCancel"));
    btnCancel_->setStyleSheet(buttonStyle("#D1D1D1", "#9C9C9C"));
    connect(btnCancel_, &QPushButton::clicked, this, [this] { answer(false); });
    btnAbort_ = new QPushButton(QStringLiteral("取消"), this);
    btnAbort_->setObjectName(QStringLiteral("btnAbort"));
    btnAbort_->setStyleSheet(buttonStyle("#D1D1D1", "#9C9C9C"));
    btnAbort_->setAccessibleName(btnAbort_->text());
    // Stays hidden until prepare() sees a question on a dialog where offerCancel() was called.
    btnAbort_->hide();
    connect(btnAbort_, &QPushButton::clicked, this, [this] { answer(Choice::Cancel); });
}

void TfrmMsgDialog::prepare(MessageKind kind, const QString& title, const QString& message)
{
    kind_ = kind;
    setWindowTitle(title);
    lblTitle_->setText(title);
    lblMessage_->setText(message);
    setAccessibleName(title);
    lblMessage_->setAccessibleName(message);

    // Error windows get a red strip with near-white title text; every other kind gets a grey strip
    // with black text. The X uses the same colour as the title.
    const bool error = kind == MessageKind::Error;
    strip_->setStyleSheet(error ? QStringLiteral("QFrame#pnlTitle{background:#FF1C1C;}")
                                : QStringLiteral("QFrame#pnlTitle{background:#E1E1E1;}"));
    const QString titleColour = error ? QStringLiteral("#FDFDFD") : QStringLiteral("#000000");
    lblTitle_->setStyleSheet(QStringLiteral("color:%1;font-weight:bold;").arg(titleColour));
    btnX_->setStyleSheet(QStringLiteral("QPushButton{color:%1;border:none;font-weight:bold;}").arg(titleColour));

    const bool question = kind == MessageKind::Question;
    // Only questions show 否. Other kinds keep just the first button, relabelled 关闭, and pressing
    // it still answers Yes.
    btnCancel_->setVisible(question);
    btnAbort_->setVisible(question && threeWay_);
    btnOK_->setText(question ? QStringLiteral("是") : QStringLiteral("关闭"));
    btnOK_->setAccessibleName(btnOK_->text());
    btnCancel_->setAccessibleName(btnCancel_->text());

    // The window grows with its message: label size plus the frame around it.
    lblMessage_->setWordWrap(false);
    // The text is first measured on one line. Only if that is wider than kMaxTextWidth is wrapping
    // turned on and the height taken for that fixed width.
    QSize text = lblMessage_->sizeHint();
    if (text.width() > kMaxTextWidth) {
        lblMessage_->setWordWrap(true);
        text = QSize(kMaxTextWidth, lblMessage_->heightForWidth(kMaxTextWidth));
    }
    // The extra 120 and 100 make room for the 60-pixel left inset, the strip and the button row.
    // Example: a 500×20 message gives 620 wide, since 620 beats 399, and 187 high, since 120 loses
    // to kMinHeight.
    const int width = std::max(kMinWidth, text.width() + 120);
    const int height = std::max(kMinHeight, text.height() + 100);
    setFixedSize(width, height);
    // Centres the text vertically in the space left between the strip and the button row with its
    // margins, then lowers it by 10. With height 187 and text height 20: 32 + (187−32−30−40−20)/2
    // + 10 = 74.
    lblMessage_->setGeometry(
        60, kStripHeight + (height - kStripHeight - kButtonHeight - 2 * kMargin - text.height()) / 2 + 10, text.width(),
        text.height());
    layoutButtons();
}

void TfrmMsgDialog::layoutButtons()
{
    // Inset by one pixel on each side so the dialog's 1px border from its style sheet stays
    // visible around the strip.
    strip_->setGeometry(1, 1, width() - 2, kStripHeight);
    lblTitle_->setGeometry(10, 0, width() - 60, kStripHeight);
    btnX_->setGeometry(width() - 40, 1, 36, kStripHeight - 2);
    // isVisibleTo() is used because prepare() runs before the window is shown, when isVisible()
    // would be false for every child. The buttons are aligned to the right edge, with kMargin
    // between them.
    const int y = height() - kMargin - kButtonHeight;
    // The single "关闭" sits at the right edge; a question shows 是 then 否.
    if (btnAbort_->isVisibleTo(this)) {
        // Example at width 399: 取消 starts at x 299, 否 at 199 and 是 at 99.
        btnAbort_->setGeometry(width() - kMargin - kButtonWidth, y, kButtonWidth, kButtonHeight);
        btnCancel_->setGeometry(width() - 2 * kMargin - 2 * kButtonWidth, y, kButtonWidth, kButtonHeight);
        btnOK_->setGeometry(width() - 3 * kMargin - 3 * kButtonWidth, y, kButtonWidth, kButtonHeight);
    } else if (btnCancel_->isVisibleTo(this)) {
        btnCancel_->setGeometry(width() - kMargin - kButtonWidth, y, kButtonWidth, kButtonHeight);
        btnOK_->setGeometry(width() - 2 * kMargin - 2 * kButtonWidth, y, kButtonWidth, kButtonHeight);
    } else {
        btnOK_->setGeometry(width() - kMargin - kButtonWidth, y, kButtonWidth, kButtonHeight);
    }
}

bool TfrmMsgDialog::ShowMessage(const QString& title, const QString& message)
{
    // prepare() runs again only when the texts differ from what is already shown, so a caller's
    // earlier prepare() keeps its kind and layout; otherwise the last kind is reused with the new
    // texts.
    if (lblMessage_->text() != message || lblTitle_->text() != title)
        prepare(kind_, title, message);
    // These defaults apply if exec() returns without answer() running: bFlag stays false, and
    // choice_ matches what Esc would have given.
    bFlag = false;
    choice_ = threeWay_ ? Choice::Cancel : Choice::No;
    QApplication::beep();
    exec();
    // True only if answer() recorded Yes during exec(). For non-question kinds that is the single
    // 关闭 button or Enter.
    return bFlag;
}

void TfrmMsgDialog::answer(bool yes)
{
    answer(yes ? Choice::Yes : Choice::No);
}

void TfrmMsgDialog::answer(Choice choice)
{
    choice_ = choice;
    // Only Yes accepts; No and Cancel both reject. exec()'s return value alone therefore cannot
    // tell No from Cancel, and choice_ carries that difference.
    bFlag = choice == Choice::Yes;
    if (bFlag)
        accept();
    else
        reject();
}

// Answers Yes whenever it is called, whatever the kind and whichever button has focus.
bool TfrmMsgDialog::enterPressed()
{
    answer(true);
    return true;
}

void TfrmMsgDialog::keyPressEvent(QKeyEvent* event)
{
    // Esc is handled here, before the base sees it, and gives the same answer as the X.
    if (event->key() == Qt::Key_Escape) {
        answer(threeWay_ ? Choice::Cancel : Choice::No);
        return;
    }
    TfrmBase::keyPressEvent(event);
}

bool TfrmMsgDialog::eventFilter(QObject* watched, QEvent* event)
{
    // Dragging the title strip moves the borderless window.
    if (watched == strip_ || watched == lblTitle_) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            // Only a left press starts a drag. The cursor's offset from the window's top-left
            // corner is stored so the window keeps that spot under the cursor while it moves.
            dragging_ = mouse->button() == Qt::LeftButton;
            dragFrom_ = mouse->globalPosition().toPoint() - frameGeometry().topLeft();
            // Returning dragging_ consumes left presses and, while dragging, the moves; other
            // presses and moves go on to the base.
            return dragging_;
        case QEvent::MouseMove:
            if (dragging_)
                move(mouse->globalPosition().toPoint() - dragFrom_);
            return dragging_;
        // The release ends the drag but is not consumed, so the base still sees it.
        case QEvent::MouseButtonRelease: dragging_ = false; break;
        default: break;
        }
    }
    return TfrmBase::eventFilter(watched, event);
}
