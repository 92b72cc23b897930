#include "common/WidgetUiHost.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

WidgetUiHost::WidgetUiHost() = default;
WidgetUiHost::~WidgetUiHost() = default;

QWidget* WidgetUiHost::parentWindow() const
{
    return QApplication::activeWindow();
}

void WidgetUiHost::showMessage(MessageKind kind, const QString& title, const QString& text)
{
    QMessageBox box(kind == MessageKind::Error     ? QMessageBox::Critical
                    : kind == MessageKind::Warning ? QMessageBox::Warning
                                                   : QMessageBox::Information,
                    title, text, QMessageBox::NoButton, parentWindow());
    box.addButton(QStringLiteral("关闭"), QMessageBox::AcceptRole);
    box.exec();
}

bool WidgetUiHost::askYesNo(const QString& title, const QString& text)
{
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::NoButton, parentWindow());
    QAbstractButton* yes = box.addButton(QStringLiteral("是"), QMessageBox::YesRole);
    QAbstractButton* no = box.addButton(QStringLiteral("否"), QMessageBox::NoRole);
    box.setEscapeButton(no);
    box.exec();
    return box.clickedButton() == yes;
}

std::optional<QString> WidgetUiHost::askText(const QString& caption, const QString& prompt, const QString& initial,
                                             bool masked)
{
    bool ok = false;
    const QString text = QInputDialog::getText(parentWindow(), caption, prompt,
                                               masked ? QLineEdit::Password : QLineEdit::Normal, initial, &ok);
    if (!ok)
        return std::nullopt;
    return text;
}

QString WidgetUiHost::qtFilter(const QString& filter)
{
    QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2)
        out << QStringLiteral("%1 (%2)").arg(parts[i], parts[i + 1].split(QLatin1Char(';')).join(QLatin1Char(' ')));
    return out.join(QStringLiteral(";;"));
}

QString WidgetUiHost::askOpenFile(const QString& title, const QString& folder, const QString& filter)
{
    return QFileDialog::getOpenFileName(parentWindow(), title, folder, qtFilter(filter));
}

QString WidgetUiHost::askSaveFile(const QString& title, const QString& folder, const QString& filter)
{
    return QFileDialog::getSaveFileName(parentWindow(), title, folder, qtFilter(filter));
}

QString WidgetUiHost::askFolder(const QString& title, const QString& folder)
{
    return QFileDialog::getExistingDirectory(parentWindow(), title, folder);
}

int WidgetUiHost::runModal(QDialog& dialog)
{
    return dialog.exec();
}

void WidgetUiHost::beginWait(const QString& text)
{
    if (waitDepth_++ == 0) {
        waitWindow_ = std::make_unique<QWidget>(nullptr, Qt::Dialog | Qt::FramelessWindowHint);
        auto* layout = new QVBoxLayout(waitWindow_.get());
        auto* label = new QLabel(text);
        label->setObjectName(QStringLiteral("lblWait"));
        layout->addWidget(label);
        waitWindow_->setWindowModality(Qt::ApplicationModal);
        waitWindow_->show();
    } else if (auto* label = waitWindow_->findChild<QLabel*>(QStringLiteral("lblWait"))) {
        label->setText(text);
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void WidgetUiHost::endWait()
{
    if (waitDepth_ == 0)
        return;
    QApplication::restoreOverrideCursor();
    if (--waitDepth_ == 0)
        waitWindow_.reset();
}
