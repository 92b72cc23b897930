#pragma once

#include "data/AppContext.h"
#include "data/CloudKey.h"
#include "data/fb/Database.h"

#include <QDate>
#include <QString>
#include <vector>

// The account-set catalogue: which books exist, how to reach them, and the
// management of local ones (create, delete, password). Everything the user is
// told goes through the message seam, so the screens only show the rows.

struct AccountSetRow {
    int id = 0;
    QString name;         // DBNAME, also the file name without ".FDB"
    QDate date;           // DBDATE
    QString note;         // DBNOTE
    QString passwordHash; // DBPWD
};

namespace AccountSets {

// Opens the catalogue for the connection kind of `app`: the local file
// Data/MUTILDB.FDB, or Mutildb.FDB in the server's data folder (asked of the
// server service first; stored in app.serverDataDir). Throws fb::Error with
// "连接到账套管理文件失败。" or "连接到远程服务器失败。" before the cause.
fb::Database openCatalogue(AppContext& app);

// Every account set (for the cloud kind, those of the cloud key).
std::vector<AccountSetRow> list(fb::Database& catalogue, const AppContext& app);

// The account-set file of a name in the local Data folder.
QString localFile(const AppContext& app, const QString& name);

// What happened to a request of the new-account-set dialog.
enum class [[nodiscard]] CreateOutcome{
    RefusedName, // warned; the dialog stays open with the name selected
    Done,        // created or failed with its message; the dialog closes
};
CreateOutcome create(fb::Database& catalogue, const AppContext& app, const QString& name, const QString& note);

// "建立演示账套": the demo shop with its bills up to `lastDay`, built beside
// the other account sets under the first free name of "演示账套",
// "演示账套2", ... (never over one), with the starting password. Shows its
// progress in the wait window and tells the user what came of it; true when
// the catalogue changed.
bool createDemo(fb::Database& catalogue, const AppContext& app, const QDate& lastDay);
// The name createDemo would use now.
QString freeDemoName(fb::Database& catalogue, const AppContext& app);
// The management buttons of the account-set screen. `selected` is null when
// the list is empty. Each returns true when the catalogue changed.
bool remove(fb::Database& catalogue, const AppContext& app, const AccountSetRow* selected);
bool changePassword(fb::Database& catalogue, const AppContext& app, const AccountSetRow* selected);

} // namespace AccountSets
