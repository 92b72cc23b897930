#pragma once

#include "app/ExitBackup.h"
#include "common/UnitBase.h"

class QLabel;
class QProgressBar;
class QPushButton;

// The exit dialog: leave directly, leave after a backup, or stay ("X").
class TfrmClose : public TfrmBase {
    Q_OBJECT
public:
    TfrmClose(Tdm& dm, const AppContext& app, QWidget* parent = nullptr);

    // True when the program is to end; closing the dialog any way but "X"
    // ends it.
    bool FisClose = true;

    QPushButton* btnExit = nullptr;
    QPushButton* btnBackupExit = nullptr;
    QPushButton* btnX = nullptr;
    QLabel* lblBackup = nullptr;
    QProgressBar* progress = nullptr;

    void exitClicked();
    void backupExitClicked();
    void xClicked();

private:
    Tdm& dm_;
    const AppContext& app_;
};
