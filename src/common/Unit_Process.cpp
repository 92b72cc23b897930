/*
 * Shows the wait window: a borderless, always-on-top box with one centred label and an optional 取消
 * button. beginWait() updates the text, centres and shows the window the first time it is needed,
 * and pumps the event loop so the window repaints during long steps. offerCancel() adds the button
 * once and makes the window application-modal; after that a click sets cancelled(). EndWait()
 * closes the window.
 */
#include "common/Unit_Process.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

const QString TfrmProcess::kDefaultText = QStringLiteral("正在处理，请稍后......");

TfrmProcess::TfrmProcess(QWidget* parent) : TfrmBase(parent)
{
    setObjectName(QStringLiteral("frmProcess"));
    setWindowTitle(QStringLiteral("下载数据"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setStyleSheet(QStringLiteral("TfrmProcess{background:#FFFFFF;border:1px solid #7A9CC6;}"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(30, 20, 30, 20);
    label_ = new QLabel(kDefaultText, this);
    label_->setObjectName(QStringLiteral("lblWait"));
    label_->setAlignment(Qt::AlignCenter);
    layout->addWidget(label_);
    setMinimumSize(320, 90);
}

void TfrmProcess::beginWait(const QString& waitText)
{
    if (!waitText.trimmed().isEmpty())
        label_->setText(waitText);
    label_->raise();
    if (!isVisible()) {
        // Sizing and centring happen only while the window is hidden, so later steps leave an
        // already shown window where it is.
        adjustSize();
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
        show();
    }
    // The 取消 button needs the click; without it the user waits.
    QApplication::processEvents(cancel_ ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
}

void TfrmProcess::offerCancel()
{
    // Repeated calls do nothing, so at most one 取消 button is ever added.
    if (cancel_)
        return;
    cancel_ = new QPushButton(QStringLiteral("取消"), this);
    cancel_->setObjectName(QStringLiteral("btnCancelWait"));
    layout()->addWidget(cancel_);
    layout()->setAlignment(cancel_, Qt::AlignHCenter);
    connect(cancel_, &QPushButton::clicked, this, [this] {
        cancelled_ = true;
        cancel_->setEnabled(false);
        label_->setText(QStringLiteral("正在取消，请稍后......"));
    });
    const bool shown = isVisible();
    // Hidden first because Qt applies a change of window modality only when the window is shown
    // again; it is shown again only if it was visible before.
    hide();
    setWindowModality(Qt::ApplicationModal);
    adjustSize();
    if (shown)
        show();
}

void TfrmProcess::EndWait()
{
    close();
}

QString TfrmProcess::text() const
{
    return label_->text();
}
