#pragma once

#include "common/UnitBase.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
struct AppContext;
namespace fb {
class Database;
}

// "新建账套": name and description of a new local account set.
class TfrmAddDB : public TfrmBase {
    Q_OBJECT
public:
    TfrmAddDB(fb::Database& catalogue, const AppContext& app, QWidget* parent = nullptr);

    QLineEdit* edtName = nullptr;
    QPlainTextEdit* memNote = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    void okClicked();

private:
    fb::Database& catalogue_;
    const AppContext& app_;
};
