/*
 * Start tip dialog listing the working steps from steps(), with a link that opens the manual from
 * the program directory and a box that turns the tip off. Every way of closing goes through done,
 * which writes the setting when the box is ticked before the dialog finishes.
 */
#include "app/Unit_StartTip.h"

#include "app/UnitMain.h"
#include "common/ErrorText.h"
#include "common/UiHost.h"
#include "data/SysSettings.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

const QList<QPair<QString, QString>>& TfrmStartTip::steps()
{
    // A function-local static built on the first call and shared by every dialog. The
    // constructor's loop shows the pairs in list order.
    static const QList<QPair<QString, QString>> list = {
        {QStringLiteral("第一步：设置好 基础资料"),
         QStringLiteral("录入商品资料、客户供应商、职员、仓库和结算帐户，单据都从这些资料中选择。")},
        {QStringLiteral("第二步：录出入库单据"),
         QStringLiteral("开采购进货单、销售送货单等单据，审核后自动更新库存和往来帐款。")},
        {QStringLiteral("第三步：自动生成统计表"),
         QStringLiteral("库存报表、单据明细、应收应付和销售利润统计由已审核的单据自动生成。")},
        {QStringLiteral("第四步：其它项设置"),
         QStringLiteral("在系统管理中设置系统参数、操作员权限，并定期备份账套数据。")},
    };
    return list;
}

TfrmStartTip::TfrmStartTip(const QString& programDir, QWidget* parent) : TfrmBase(parent), programDir_(programDir)
{
    setObjectName(QStringLiteral("frmStartTip"));
    setWindowTitle(QStringLiteral("提示"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 18, 24, 14);
    layout->setSpacing(6);
    auto* heading = new QLabel(QStringLiteral("操作流程："), this);
    heading->setStyleSheet(QStringLiteral("font-size:15pt;font-weight:bold;color:#1f5fa8;"));
    layout->addWidget(heading);
    for (const auto& [title, text] : steps()) {
        auto* stepTitle = new QLabel(title, this);
        stepTitle->setStyleSheet(QStringLiteral("font-weight:bold;margin-top:6px;"));
        auto* stepText = new QLabel(text, this);
        stepText->setWordWrap(true);
        stepText->setStyleSheet(QStringLiteral("color:#444;margin-left:14px;"));
        layout->addWidget(stepTitle);
        layout->addWidget(stepText);
    }
    lblManual = new QLabel(QStringLiteral("<a href=\"#\">点击查看使用教程</a>"), this);
    lblManual->setObjectName(QStringLiteral("lblManual"));
    // The href is not used: the handler ignores the activated link and opens the manual from
    // programDir_.
    connect(lblManual, &QLabel::linkActivated, this, [this] { TfrmMain::openManual(programDir_); });
    layout->addSpacing(8);
    layout->addWidget(lblManual);
    chkNoMore = new QCheckBox(QStringLiteral("以后不再提示这个窗口"), this);
    chkNoMore->setObjectName(QStringLiteral("chkNoMore"));
    btnOK = new QPushButton(QStringLiteral("确定"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(chkNoMore);
    bottom->addStretch();
    bottom->addWidget(btnOK);
    layout->addSpacing(8);
    layout->addLayout(bottom);
    // Only a minimum width is set; the word-wrapped step texts decide the height.
    setMinimumWidth(460);
}

void TfrmStartTip::done(int result)
{
    // However the dialog closes, a ticked box keeps it from coming back.
    if (chkNoMore->isChecked()) {
        try {
            // A failed write is shown as an error, but the dialog still closes with the original
            // result.
            SysSettings::writeKey(programDir_, SettingKeys::SysSet, SettingKeys::HelpTip, QStringLiteral("0"));
        } catch (const std::exception& e) {
            ShowError(errorText(e));
        }
    }
    TfrmBase::done(result);
}
