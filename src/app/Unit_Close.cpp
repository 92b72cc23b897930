/*
 * Exit dialog. FisClose tells the caller, TfrmMain::closeEvent, whether to end the program after
 * runModal returns. "直接退出" accepts at once. "备份退出" runs ExitBackup::run with a progress callback
 * and then accepts. "X" clears FisClose and rejects.
 */
#include "app/Unit_Close.h"

#include "data/AppContext.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

TfrmClose::TfrmClose(Tdm& dm, const AppContext& app, QWidget* parent) : TfrmBase(parent), dm_(dm), app_(app)
{
    setObjectName(QStringLiteral("frmClose"));
    setWindowTitle(QStringLiteral("退出系统"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setStyleSheet(QStringLiteral("TfrmClose{background:#FFFFFF;border:1px solid #A0A0A0;}"));

    btnX = new QPushButton(QStringLiteral("X"), this);
    btnX->setObjectName(QStringLiteral("btnX"));
    btnX->setFlat(true);
    btnX->setAccessibleName(QStringLiteral("不退出"));
    auto* top = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("退出系统"), this);
    title->setStyleSheet(QStringLiteral("font-weight:bold;"));
    top->addWidget(title);
    top->addStretch();
    top->addWidget(btnX);

    btnExit = new QPushButton(QStringLiteral("直接退出"), this);
    btnExit->setObjectName(QStringLiteral("btnExit"));
    btnBackupExit = new QPushButton(QStringLiteral("备份退出"), this);
    btnBackupExit->setObjectName(QStringLiteral("btnBackupExit"));
    // No auto-default, so Enter pressed in the dialog does not pick an exit on its own.
    for (QPushButton* b : {btnExit, btnBackupExit, btnX})
        b->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnExit);
    buttons->addWidget(btnBackupExit);
    buttons->addStretch();

    // The label and the bar stay hidden until the progress callback first runs.
    lblBackup = new QLabel(QStringLiteral("正在备份...请不要执行任何操作"), this);
    lblBackup->setObjectName(QStringLiteral("lblBackup"));
    lblBackup->hide();
    progress = new QProgressBar(this);
    progress->setObjectName(QStringLiteral("pbBackup"));
    progress->hide();

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addStretch();
    layout->addLayout(buttons);
    layout->addWidget(lblBackup);
    layout->addWidget(progress);
    layout->addStretch();
    setFixedSize(360, 180);

    connect(btnExit, &QPushButton::clicked, this, &TfrmClose::exitClicked);
    connect(btnBackupExit, &QPushButton::clicked, this, &TfrmClose::backupExitClicked);
    connect(btnX, &QPushButton::clicked, this, &TfrmClose::xClicked);
}

void TfrmClose::exitClicked()
{
    FisClose = true;
    accept();
}

void TfrmClose::backupExitClicked()
{
    // FisClose is set before the backup and run's result is not read, so the program ends after
    // the backup attempt either way.
    FisClose = true;
    // Disabled because processEvents runs during the backup; this keeps a second exit from
    // starting.
    btnExit->setEnabled(false);
    btnBackupExit->setEnabled(false);
    ExitBackup::run(dm_, app_, [this](qint64 received, qint64 total) {
        // Only the cloud download reports progress.
        lblBackup->show();
        progress->show();
        // QProgressBar takes int, so both values are clamped. For example, 2,500,000,000 of
        // 3,000,000,000 bytes becomes INT_MAX of INT_MAX, which shows a full bar.
        progress->setMaximum(static_cast<int>(std::min<qint64>(total, INT_MAX)));
        progress->setValue(static_cast<int>(std::min<qint64>(received, INT_MAX)));
        // Repaints the label and bar while leaving out clicks and keys, so nothing else can be
        // started during the backup.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    lblBackup->hide();
    progress->hide();
    accept();
}

void TfrmClose::xClicked()
{
    FisClose = false;
    reject();
}
