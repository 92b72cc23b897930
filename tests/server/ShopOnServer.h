#pragma once

#include "data/fb/Database.h"

#include <QString>
#include <QStringList>

class FirebirdServer;

// The files a shop keeps in the Firebird server's data folder: the catalogue
// "Mutildb.FDB" listing the account sets, and account sets that each hold a
// row of their own, so a copy can be told from the template.
namespace ShopOnServer {

// Copies the catalogue into the data folder (once) and adds a row per name.
void listInCatalogue(const FirebirdServer& server, const QStringList& names);

// An account set whose STOCKINFO holds one row with SPNAME = marker.
void addAccountSet(FirebirdServer& server, const QString& name, const QString& marker);

// The marker row of an account set, or an empty text when it has none.
QString markerOf(fb::Database& db);

} // namespace ShopOnServer
