#pragma once

#include "app/AccountSets.h"
#include "common/UnitBase.h"

#include <vector>

class QPushButton;
class QTableWidget;

// "账套文件管理": the list of account sets, shown before anything else. It
// opens the catalogue for the connection kind, lets the user create, delete
// and protect local account sets, and enters the chosen one.
class TfrmSelectDB : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmSelectDB(AppContext& app, QWidget* parent = nullptr);

    // Opens the catalogue and loads the list. On failure the user has been
    // told (and, for the server kinds, shown the settings dialog): the
    // program must end.
    bool openCatalogue();
    void loadList();

    bool CanLogin() const { return canLogin_; }
    const std::vector<AccountSetRow>& rows() const { return rows_; }
    // The row under the cursor, or null.
    const AccountSetRow* currentRow() const;
    void selectRow(int row);

    void loginClicked();
    void addClicked();
    void deleteClicked();
    void passwordClicked();
    void demoClicked();

    QTableWidget* grid = nullptr;
    QPushButton* btnLogin = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnDel = nullptr;
    QPushButton* btnPwd = nullptr;
    QPushButton* btnDemo = nullptr; // "建立演示账套"

protected:
    void done(int result) override;

private:
    AppContext& app_;
    std::vector<AccountSetRow> rows_;
    bool listOpen_ = false;
    bool canLogin_ = false;
};
