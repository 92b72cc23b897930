/*
 * Dialog for a new local account set. OK passes the typed name and description, with the catalogue
 * database and the app context, to AccountSets::create. Only a refused name keeps the dialog open,
 * with the name selected for retyping. The event filter on memNote turns a plain Enter into a move
 * to the next field.
 */
#include "app/Unit_AddDB.h"

#include "app/AccountSets.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

TfrmAddDB::TfrmAddDB(fb::Database& catalogue, const AppContext& app, QWidget* parent)
    : TfrmBase(parent), catalogue_(catalogue), app_(app)
{
    setObjectName(QStringLiteral("frmAddDB"));
    setWindowTitle(QStringLiteral("新建账套"));
    auto* form = new QFormLayout;
    edtName = new QLineEdit(this);
    edtName->setObjectName(QStringLiteral("edtName"));
    memNote = new QPlainTextEdit(this);
    memNote->setObjectName(QStringLiteral("memNote"));
    // Tab leaves the note instead of inserting a tab character; the event filter does the same for
    // Enter.
    memNote->setTabChangesFocus(true);
    memNote->installEventFilter(this);
    memNote->setFixedHeight(80);
    auto* nameLabel = new QLabel(QStringLiteral("账套名称："), this);
    nameLabel->setBuddy(edtName);
    edtName->setAccessibleName(QStringLiteral("账套名称"));
    auto* noteLabel = new QLabel(QStringLiteral("账套说明："), this);
    noteLabel->setBuddy(memNote);
    memNote->setAccessibleName(QStringLiteral("账套说明"));
    form->addRow(nameLabel, edtName);
    form->addRow(noteLabel, memNote);

    btnOK = new QPushButton(QStringLiteral("确定(&Y)"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // Neither button is auto-default, so QDialog's Enter handling presses neither of them from a
    // field.
    btnOK->setAutoDefault(false);
    btnCancel->setAutoDefault(false);
    connect(btnOK, &QPushButton::clicked, this, &TfrmAddDB::okClicked);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    resize(380, 200);
}

void TfrmAddDB::okClicked()
{
    // Every outcome other than RefusedName accepts the dialog.
    if (AccountSets::create(catalogue_, app_, edtName->text(), memNote->toPlainText())
        == AccountSets::CreateOutcome::RefusedName) {
        edtName->setFocus();
        edtName->selectAll();
        return;
    }
    accept();
}

bool TfrmAddDB::eventFilter(QObject* watched, QEvent* event)
{
    // The description is a short note: Enter goes on to the next field as
    // everywhere else in the form instead of starting a new line.
    if (watched == memNote && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Only an unmodified Return or Enter moves on; with a modifier such as Shift the key goes
        // on to TfrmBase and the editor.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && key->modifiers() == Qt::NoModifier) {
            focusNextChild();
            return true;
        }
    }
    return TfrmBase::eventFilter(watched, event);
}
