/*
 * Builds a frameless, fixed-size about dialog. It shows the program title and the file version
 * from GetFileVersionText. Its "X" and "确定" buttons both simply accept the dialog.
 */
#include "app/Unit_About.h"

#include "common/Version.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrmAbout::TfrmAbout(QWidget* parent) : TfrmBase(parent)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("关于"));
    // Without a frame there is no title-bar close button, so btnX stands in for it and the style
    // sheet's border outlines the dialog.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setStyleSheet(QStringLiteral("TfrmAbout{background:#FFFFFF;border:1px solid #A0A0A0;}"));
    btnX = new QPushButton(QStringLiteral("X"), this);
    btnX->setObjectName(QStringLiteral("btnX"));
    btnX->setFlat(true);
    btnX->setAccessibleName(QStringLiteral("关闭"));
    auto* title = new QLabel(QStringLiteral("禾岚进销存普及版"), this);
    title->setObjectName(QStringLiteral("lblTitle"));
    title->setStyleSheet(QStringLiteral("font-size:16pt;font-weight:bold;color:#1f5fa8;"));
    auto* version = new QLabel(QStringLiteral("v") + GetFileVersionText(), this);
    version->setObjectName(QStringLiteral("lblVersion"));
    btnOK = new QPushButton(QStringLiteral("确定"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    for (QPushButton* b : {btnOK, btnX}) {
        // No auto-default, so neither button takes Enter merely by having focus.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, &QDialog::accept);
    }
    auto* top = new QHBoxLayout;
    top->addStretch();
    top->addWidget(btnX);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(title, 0, Qt::AlignCenter);
    layout->addWidget(version, 0, Qt::AlignCenter);
    layout->addStretch();
    layout->addWidget(btnOK, 0, Qt::AlignCenter);
    // The size is fixed, so the layout must fit title, version and buttons into 360×220.
    setFixedSize(360, 220);
}
