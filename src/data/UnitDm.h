#pragma once

#include "data/AppContext.h"
#include "data/DataSet.h"
#include "data/FieldCaptions.h"
#include "data/fb/Database.h"

#include <QDate>
#include <functional>
#include <memory>
#include <optional>

class IdleDisconnect;

// The data module: owner of the account-set connection and home of the data
// services every screen uses (numbering, stock test, existence test, paged
// queries, the operation log, custom captions, the settings load). It shows
// nothing: what the user must be told comes back as a result or an fb::Error,
// and the steps of a long load are named through `showStep` for the caller's
// wait window. Its services on widgets live in the framework (DmScreens.h).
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
    // is blank; nothing when the stored codes leave no number to continue
    // from (kAutoCodeFailed is what to tell the user then).
    [[nodiscard]] std::optional<QString> GetAutoCode(const QString& table, const QString& column,
                                                     const QString& prefix);
    static const QString kAutoCodeFailed;

    // --- checks
    // True when `qty` is more than the stock of the goods in the warehouse.
    bool CheckStock(const QString& spCode, const QString& ckName, const Decimal& qty);
    bool HaveValue(const QString& table, const QString& column, const QString& value);

    // --- lists
    // Re-opens `query` on page `pageIndex` of `pageSize` rows (iPageSize when
    // 0 or less is given). Database errors reach the caller.
    void openPage(DataSet& query, int pageIndex, int pageSize = 0);
    // NOGET = YSMONEY − GETEDMONEY on the trade-bill lists.
    void CalcFields(DataSet& query);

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

    // Told the step a long load is at ("正在载入全局信息..."), so the caller
    // can show it in its wait window.
    std::function<void(const QString& step)> showStep;

    // The business date of "today"; tests move it.
    std::function<QDate()> today = [] { return QDate::currentDate(); };

    // The base statement of the stock-warning list.
    static const QString kStockWarningSql;

private:
    QString maxCode(const QString& table, const QString& column, const QString& pattern);
    // The five digits at `digitsAt` of the highest code starting with `stem`,
    // plus one; "00001" when there is none. Throws when they are no number.
    void step(const QString& text)
    {
        if (showStep)
            showStep(text);
    }
    QString nextSequence(const QString& table, const QString& column, const QString& stem, int digitsAt);

    fb::Database db_;
    std::unique_ptr<IdleDisconnect> idle_;
    FieldCaptions captions_;
    DataSet stockWarning_;
    std::vector<RightRow> rights_;
};
