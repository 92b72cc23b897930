/*
 * Collects a template name and a file path for import. The path field is read-only and is filled
 * only through the file picker. Import closes the dialog as accepted only when check passes; the
 * caller then reads edtName and edtFile.
 */
#include "reports/print/Unit_ImPortReport.h"

#include "common/UiHost.h"
#include "data/UnitDm.h"
#include "data/fb/Error.h"
#include "framework/FormWidgets.h"
#include "reports/print/ReportTemplates.h"

#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

TfrmImPortReport::TfrmImPortReport(Tdm& dm, QWidget* parent) : TfrmBase(parent), dm_(dm)
{
    setObjectName(QStringLiteral("frmImPortReport"));
    setWindowTitle(QStringLiteral("导入报表格式"));
    edtName = new QLineEdit(this);
    edtName->setObjectName(QStringLiteral("edtName"));
    edtFile = new QLineEdit(this);
    edtFile->setObjectName(QStringLiteral("edtFile"));
    edtFile->setReadOnly(true);
    btnFile = makeButton(QStringLiteral("..."), "btnFile", this);
    btnImport = makeButton(QStringLiteral("导入"), "btnImport", this);
    btnCancel = makeButton(QStringLiteral("取消"), "btnCancel", this);

    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("输入格式名称"), edtName);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(edtFile, 1);
    fileRow->addWidget(btnFile);
    form->addRow(QStringLiteral("选择格式文件"), fileRow);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnImport);
    buttons->addWidget(btnCancel);
    form->addRow(buttons);
    setMinimumWidth(420);

    connect(btnFile, &QPushButton::clicked, this, [this] {
        const QString file =
            uiHost().askOpenFile(QStringLiteral("选择格式文件"), QString(), QStringLiteral("报表格式文件|*.fr3"));
        // A cancelled picker returns an empty string, which keeps the previous path.
        if (!file.isEmpty())
            edtFile->setText(file);
    });
    connect(btnImport, &QPushButton::clicked, this, [this] {
        if (check())
            accept();
    });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// The checks run in order: blank name, blank file, name already used by a template of any kind,
// and a file that no longer exists. The first failure warns and returns false. Because the name
// lookup comes before the file check, a database error stops the import even when the file is
// missing. Each name warning puts the focus back in the name field.
bool TfrmImPortReport::check()
{
    const QString name = edtName->text().trimmed();
    if (name.isEmpty()) {
        ShowWarning(QStringLiteral("请输入报表格式名称。"));
        edtName->setFocus();
        return false;
    }
    if (edtFile->text().trimmed().isEmpty()) {
        ShowWarning(QStringLiteral("请选择格式文件。"));
        return false;
    }
    bool taken = false;
    try {
        taken = ReportTemplates::nameTaken(dm_.db(), name);
    } catch (const fb::Error& e) {
        ShowError(QStringLiteral("导入失败：") + e.message());
        return false;
    }
    if (taken) {
        ShowWarning(QStringLiteral("已存在该格式名称，请重新输入另外一个名称。"));
        edtName->setFocus();
        edtName->selectAll();
        return false;
    }
    if (!QFileInfo::exists(edtFile->text().trimmed())) {
        ShowWarning(QStringLiteral("选择的格式文件已不存在，请重新选择。"));
        return false;
    }
    return true;
}
