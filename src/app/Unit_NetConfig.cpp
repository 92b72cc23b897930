/*
 * Dialog that edits the LAN server address, port, database user and password in the settings file
 * under the program directory. The constructor builds the fields and reads the current values,
 * using the form's own defaults for missing keys. It starts in the short layout with the user and
 * password group hidden. The more button toggles between the short and tall fixed heights. Save
 * checks the required fields, writes each value and closes the dialog only when every write
 * succeeded.
 */
#include "app/Unit_NetConfig.h"

#include "common/UiHost.h"
#include "data/IniFile.h"
#include "data/SysSettings.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

// Adds a caption label above a line edit in the given vertical layout and makes the label the
// edit's buddy, so the caption's mnemonic and accessible name reach the edit.
QLineEdit* field(QWidget* parent, QVBoxLayout* layout, const QString& caption, const char* name)
{
    auto* label = new QLabel(caption, parent);
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    label->setBuddy(edit);
    edit->setAccessibleName(caption);
    layout->addWidget(label);
    layout->addWidget(edit);
    return edit;
}

} // namespace

TfrmNetConfig::TfrmNetConfig(const QString& programDir, QWidget* parent) : TfrmBase(parent), programDir_(programDir)
{
    setObjectName(QStringLiteral("frmNetConfig"));
    setWindowTitle(QStringLiteral("服务器配置程序"));
    auto* layout = new QVBoxLayout(this);
    rbLan = new QRadioButton(QStringLiteral("局域网服务器"), this);
    rbLan->setObjectName(QStringLiteral("rbLan"));
    rbLan->setChecked(true);
    layout->addWidget(rbLan);
    edtServer = field(this, layout, QStringLiteral("请输入服务器端电脑的IP地址或计算机名称"), "edtServer");
    edtPort = field(this, layout, QStringLiteral("服务器端口号："), "edtPort");
    // Only digits can be typed, but an empty port still passes the validator, so saveClicked
    // checks for it.
    edtPort->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), edtPort));

    auto* buttons = new QHBoxLayout;
    btnSave = new QPushButton(QStringLiteral("保存(&Y)"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnMore = new QPushButton(QStringLiteral("更多(&M)..."), this);
    btnMore->setObjectName(QStringLiteral("btnMore"));
    for (QPushButton* b : {btnSave, btnCancel, btnMore}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);

    // The lower part, shown by "更多(&M)...".
    grpMore = new QGroupBox(this);
    grpMore->setObjectName(QStringLiteral("grpMore"));
    auto* moreLayout = new QVBoxLayout(grpMore);
    edtUser = field(grpMore, moreLayout, QStringLiteral("数据库用户名："), "edtUser");
    edtPassword = field(grpMore, moreLayout, QStringLiteral("SA用户密码："), "edtPassword");
    edtPassword->setEchoMode(QLineEdit::Password);
    layout->addWidget(grpMore);
    layout->addStretch();

    connect(btnSave, &QPushButton::clicked, this, &TfrmNetConfig::saveClicked);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnMore, &QPushButton::clicked, this, &TfrmNetConfig::moreClicked);

    // The form's own defaults, which differ from what a connection assumes
    // for a missing key.
    IniFile ini(SysSettings::filePath(programDir_));
    ini.load();
    using namespace SettingKeys;
    edtPort->setText(ini.value(Servercfg, ServerPort).value_or(QStringLiteral("9296")));
    edtUser->setText(ini.value(Servercfg, LoginNetName).value_or(QStringLiteral("sa")));
    // The stored text, or the default when the key is missing, goes through
    // SysSettings::decodePassword before it is shown.
    edtPassword->setText(SysSettings::decodePassword(ini.value(Servercfg, PWD).value_or(QStringLiteral("958"))));
    edtServer->setText(ini.value(Servercfg, ServerIP).value_or(QStringLiteral("127.0.0.1")));
    grpMore->hide();
    // The width stays fixed at 360 through every later toggle, because moreClicked reuses width().
    setFixedSize(360, kShortHeight);
}

void TfrmNetConfig::moreClicked()
{
    // The short dialog hides the group rather than squeezing its fields.
    const bool tall = height() == kShortHeight;
    // Height is the only state. A click on a short dialog shows the group and grows to
    // kTallHeight; a click on a tall one hides it and shrinks back.
    grpMore->setVisible(tall);
    setFixedSize(width(), tall ? kTallHeight : kShortHeight);
}

void TfrmNetConfig::saveClicked()
{
    // With the LAN button unchecked, nothing is checked or written and the dialog stays open.
    if (!rbLan->isChecked())
        return;
    struct Required {
        QLineEdit* edit;
        const char* warning;
    };
    const Required required[] = {
        {edtServer, "服务器名或IP地址不能为空。"},
        {edtPort, "请输入服务器端口号。"},
        {edtUser, "数据库用户名不能为空。默认为：SYSDBA"},
    };
    // Fields are checked in array order, so only the first empty one is warned about and focused.
    // The password is not required.
    for (const Required& r : required) {
        if (r.edit->text().trimmed().isEmpty()) {
            ShowWarning(QString::fromUtf8(r.warning));
            // The user field sits in the hidden group, so the dialog is expanded first; otherwise
            // focus would go to an invisible edit.
            if (r.edit == edtUser && height() == kShortHeight)
                moreClicked();
            r.edit->setFocus();
            return;
        }
    }
    try {
        using namespace SettingKeys;
        SysSettings::writeKey(programDir_, Servercfg, ServerIP, edtServer->text().trimmed());
        SysSettings::writeKey(programDir_, Servercfg, ServerPort, edtPort->text().trimmed());
        SysSettings::writeKey(programDir_, Servercfg, LoginNetName, edtUser->text().trimmed());
        SysSettings::writePassword(programDir_, edtPassword->text().trimmed());
    } catch (const std::exception& e) {
        ShowError(QString::fromUtf8(e.what()));
        return;
    }
    ShowInfo(QStringLiteral("服务器配置信息保存成功，请重新启动本软件。"));
    accept();
}
