#pragma once

#include "common/UnitBase.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
struct AppContext;
namespace fb {
class Database;
}

// "新建账套": name and description of a new local account set. Enter moves
// to the next field in both, the description too.
class TfrmAddDB : public TfrmBase {
    Q_OBJECT
public:
    TfrmAddDB(fb::Database& catalogue, const AppContext& app, QWidget* parent = nullptr);

    QLineEdit* edtName = nullptr;
    QPlainTextEdit* memNote = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    void okClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    fb::Database& catalogue_;
    const AppContext& app_;
};
