#include "app/UnitMain.h"

#include "app/Unit_Close.h"
#include "common/UiHost.h"
#include "common/Version.h"
#include "data/AppContext.h"

#include <QCloseEvent>
#include <QLabel>
#include <QStatusBar>
#include <QTabWidget>

TfrmMain::TfrmMain(Tdm& dm, AppContext& app, QWidget* parent) : QMainWindow(parent), dm_(dm), app_(app)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(titleFor(app_));
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("pgcMain"));
    auto* home = new QLabel(QStringLiteral("软件首页"), tabs_);
    home->setObjectName(QStringLiteral("frmUI"));
    home->setAlignment(Qt::AlignCenter);
    tabs_->addTab(home, QStringLiteral("软件首页"));
    setCentralWidget(tabs_);
    buildStatusBar();
}

QString TfrmMain::titleFor(const AppContext& app)
{
    return QStringLiteral("禾岚进销存普及版 ") + GetMajorMinorVersion() + QStringLiteral(" - 【") + app.company.name
        + QStringLiteral("】");
}

void TfrmMain::buildStatusBar()
{
    const bool local = app_.dbType == SysSettings::DbLocal;
    const struct {
        QString text;
        int width;
    } panels[] = {
        {QStringLiteral("当前帐套：") + app_.accountSetName, 200},
        {QStringLiteral("操作员：[") + app_.op.code + QStringLiteral("]") + app_.op.name, 220},
        {QString(), 220},
        {QString(), 220},
        {QStringLiteral("程序版本：") + GetFileVersionText(), 230},
        {local ? QStringLiteral("单机版") : QStringLiteral("网络版"), 100},
    };
    for (const auto& p : panels) {
        auto* label = new QLabel(p.text, this);
        label->setMinimumWidth(p.width);
        statusBar()->addWidget(label);
    }
}

void TfrmMain::closeEvent(QCloseEvent* event)
{
    TfrmClose dialog(dm_, app_, this);
    uiHost().runModal(dialog);
    if (!dialog.FisClose) {
        event->ignore();
        return;
    }
    // Every page but the home page is asked to close, last page first.
    for (int i = tabs_->count() - 1; i > 0; --i)
        if (QWidget* page = tabs_->widget(i))
            page->close();
    event->accept();
}
