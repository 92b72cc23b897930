/*
 * A dialog that edits the cloud identity key: the constructor builds the form and fills the field
 * with any key already stored in the program folder's settings, and saveClicked cleans the typed
 * key, writes it back and closes the dialog. The saved key is only used once the program is
 * started again, which the success message asks the user to do.
 */
#include "app/Unit_YunConfig.h"

#include "common/UiHost.h"
#include "data/SysSettings.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmYunConfig::TfrmYunConfig(const QString& programDir, QWidget* parent) : TfrmBase(parent), programDir_(programDir)
{
    setObjectName(QStringLiteral("frmYunConfig"));
    setWindowTitle(QStringLiteral("云端服务器配置"));
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("请输入禾岚软件云端身份验证密匙："), this);
    memKey = new QPlainTextEdit(this);
    memKey->setObjectName(QStringLiteral("memKey"));
    label->setBuddy(memKey);
    memKey->setAccessibleName(QStringLiteral("云端身份验证密匙"));
    btnSave = new QPushButton(QStringLiteral("保存配置"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    // A default button would fire on Enter, which here should only reach the text field.
    btnSave->setAutoDefault(false);
    layout->addWidget(label);
    layout->addWidget(memKey);
    layout->addWidget(btnSave, 0, Qt::AlignRight);
    connect(btnSave, &QPushButton::clicked, this, &TfrmYunConfig::saveClicked);
    try {
        // A settings file that can't be read throws; the catch below turns that into an empty
        // field.
        memKey->setPlainText(SysSettings::load(programDir_).ukey);
    } catch (const std::exception&) {
        // An unreadable settings file leaves the field empty for a new key.
    }
    resize(420, 220);
}

void TfrmYunConfig::saveClicked()
{
    QString key = memKey->toPlainText();
    // Pasted keys often carry line breaks: " ab\r\ncd " becomes " abcd ", then "abcd" after
    // trimming.
    key.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    key = key.trimmed();
    // A key that is empty or only spaces is refused before anything is written.
    if (key.isEmpty()) {
        ShowInfo(QStringLiteral("请输入密匙。"));
        return;
    }
    try {
        // On a failed write the error is shown and the dialog stays open with the typed key.
        SysSettings::writeKey(programDir_, SettingKeys::Servercfg, SettingKeys::UKEY, key);
    } catch (const std::exception& e) {
        ShowError(QString::fromUtf8(e.what()));
        return;
    }
    ShowInfo(QStringLiteral("服务器配置信息保存成功，请重新启动本软件。"));
    accept();
}
