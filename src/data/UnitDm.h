#pragma once

#include "data/AppContext.h"
#include "data/DataSet.h"
#include "data/FieldCaptions.h"
#include "data/fb/Database.h"

#include <QDate>
#include <functional>
#include <memory>

class IdleDisconnect;
class TDataGrid;
class QAction;
class QWidget;

// The data module: owner of the account-set connection and home of the
// services every screen uses (numbering, stock test, existence test, paged
// queries, the operation log, custom captions, the settings load).
class Tdm {
public:
    Tdm();
    ~Tdm();
    Tdm(const Tdm&) = delete;
    Tdm& operator=(const Tdm&) = delete;

    // --- connection
    // Opens the account set by the connection kind, then loads the settings
    // and starts the idle rule. Throws fb::Error with the stated message when
    // the set cannot be opened.
    void DataModuleCreate();
    void DataModuleDestroy();
    // The local kind: Data/<account set>.FDB through the embedded engine.
    void ConnToLocalFireBird();
    // The server kinds: <server data folder><account set>.FDB over TCP, with
    // the LAN settings or the cloud key.
    void ConnToNetFireBird();
    void ConnToYunFireBird();
    fb::Database& db() { return db_; }
    bool isConnected() const { return db_.isValid(); }
    // Uses an already opened database (tests, tools).
    void useDatabase(fb::Database db) { db_ = std::move(db); }

    // --- numbering
    // Next bill number: prefix + yyyymmdd + "-" + five digits. Empty when an
    // argument is blank. Database errors reach the caller.
    QString GetBillCode(const QString& table, const QString& column, const QString& prefix);
    // Next master-data code: one letter + five digits. Empty when an argument
    // is blank; on failure tells the user and returns empty.
    QString GetAutoCode(const QString& table, const QString& column, const QString& prefix);

    // --- checks
    // True when `qty` is more than the stock of the goods in the warehouse.
    bool CheckStock(const QString& spCode, const QString& ckName, const Decimal& qty);
    bool HaveValue(const QString& table, const QString& column, const QString& value);

    // --- lists
    // Re-opens `query` on page `pageIndex` (setting iPageSize rows) behind the
    // wait window; errors are shown. Returns the page index unchanged.
    int PageQuery(DataSet& query, int pageIndex);
    // NOGET = YSMONEY − GETEDMONEY on the trade-bill lists.
    void CalcFields(DataSet& query);

    // --- grids (implemented with the grid, in src/framework/DmGridServices.cpp)
    // Stores the grid's column layout (order, widths, visibility) as
    // GridDB/<name>.db; only while its data is open. Errors are ignored.
    void SaveDBGridCol(const QString& name, TDataGrid& grid);
    // Restores it; without data or file every column is 100 wide, and no
    // restored column is wider than 800.
    void GetDBGridCol(const QString& name, TDataGrid& grid);
    // Footer totals ("sum") under the columns whose titles are listed,
    // comma-separated.
    void DBGridEhSum(TDataGrid& grid, const QString& captions, const QString& kind = QStringLiteral("sum"));
    // Applies the custom captions matching the filter to the grid's columns.
    void GetFieldInfo(TDataGrid& grid, const QString& filter);

    // --- rights of the current operator
    struct RightRow {
        int mainKey = 0;
        int upKey = 0;
        QString moduleEnName;
        int canPop = 0;
        int ifForm = 0;
    };
    // Reads the current operator's rights (ZLUSERMODULE) into the cache; the
    // administrator ("admin" in any letter case) needs none.
    void loadRights();
    bool isAdministrator() const;
    // The administrator's code is "admin" in any letter case.
    static bool isAdminCode(const QString& code);
    const std::vector<RightRow>& rights() const { return rights_; }
    // Disables the controls of `screen` (widgets and menu commands, by object
    // name) that the operator may not use under the screen module. Errors
    // leave the screen as designed (implemented in src/framework/DmRights.cpp).
    void ModuleIfTrue(const QString& moduleName, QWidget* screen);
    // Enables or disables the main-menu items (second level, by object name)
    // by the operator's screen rights; items without a row keep their state.
    void MenuPop(const QList<QAction*>& secondLevelItems);

    // --- log and captions
    void WriteLog(const QString& text);
    // The caption of the first row matching `filter`, or empty.
    QString GetFieldInfo(const QString& filter);
    QString GetFieldInfoOnlyOne(const QString& defaultCaption, const QString& filter);
    FieldCaptions& captions() { return captions_; }

    // --- lookups
    QString GetZlClassCodeAndName(const QString& table, int id);
    QString GetDepotName(int id);

    // --- stock warning: goods in use outside their stock limits
    bool IfShowStockWarning();
    DataSet& stockWarning() { return stockWarning_; }

    // --- settings load
    void InitVar();

    // The business date of "today"; tests move it.
    std::function<QDate()> today = [] { return QDate::currentDate(); };

    // The base statement of the stock-warning list.
    static const QString kStockWarningSql;

private:
    QString maxCode(const QString& table, const QString& column, const QString& pattern);
    // The five digits at `digitsAt` of the highest code starting with `stem`,
    // plus one; "00001" when there is none. Throws when they are no number.
    QString nextSequence(const QString& table, const QString& column, const QString& stem, int digitsAt);

    fb::Database db_;
    std::unique_ptr<IdleDisconnect> idle_;
    FieldCaptions captions_;
    DataSet stockWarning_;
    std::vector<RightRow> rights_;
};
