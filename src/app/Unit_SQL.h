/*
 * Declares the SQL maintenance window. The result data set is a member owned by the form, and the
 * accessors expose the widgets and that data set without letting callers replace them.
 */
#pragma once

#include "common/UnitBase.h"
#include "data/DataSet.h"

class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class TDataGrid;
class Tdm;

// "SQL脚本维护工具": runs a query or an update command typed or loaded by the
// administrator against the open account set and shows a query's rows.
class TfrmSQL : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmSQL(Tdm& dm, QWidget* parent = nullptr);

    void btnExecuteClick();
    void btnLoadClick();

    static QString fileFilter(); // "*.txt|*.txt|*.sql|*.sql"

    QPlainTextEdit* memSQL() const { return memSQL_; }
    QRadioButton* rbQuery() const { return rbQuery_; }
    QRadioButton* rbUpdate() const { return rbUpdate_; }
    QPushButton* btnExecute() const { return btnExecute_; }
    QPushButton* btnLoad() const { return btnLoad_; }
    QPushButton* btnClear() const { return btnClear_; }
    QPushButton* btnExit() const { return btnExit_; }
    TDataGrid* grid() const { return grid_; }
    // Read-only view of the data set that the result grid is bound to.
    const DataSet& queryResult() const { return result_; }

private:
    void runQuery(const QString& sql);
    void runUpdate();
    void exit();

    Tdm& dm_;
    // The grid receives the address of this member in the constructor and reads its rows on every
    // refresh.
    DataSet result_;
    QPlainTextEdit* memSQL_ = nullptr;
    QRadioButton* rbQuery_ = nullptr;
    QRadioButton* rbUpdate_ = nullptr;
    QPushButton* btnExecute_ = nullptr;
    QPushButton* btnLoad_ = nullptr;
    QPushButton* btnClear_ = nullptr;
    QPushButton* btnExit_ = nullptr;
    TDataGrid* grid_ = nullptr;
};
