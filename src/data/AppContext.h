#pragma once

#include "data/SysSettings.h"
#include "data/fb/Database.h"

#include <QString>

// The values the whole program shares while it runs: where it lives, which
// account set is open and how, who is logged in, the settings of SysSet.ini
// and the company data. Kept in one place so tests can set and reset them.

struct CurrentOperator {
    QString name;     // OPERMAN of every row written
    QString code;     // rights; "admin" in any letter case is the administrator
    QString password; // as typed at login, for the lock screen
};

struct CompanyInfo {
    QString name;
    QString addr;
    QString phone;
    QString fax;
    QString man;
    QString email;
    QString url;
    QString note;
    QString postcode;
};

struct AppContext {
    QString programDir; // the executable's folder, ending with "/"
    int dbType = SysSettings::DbLocal;
    QString accountSetName;
    QString serverDataDir; // the server's data folder (server kinds)
    QString cloudKey;
    CurrentOperator op;
    SysSettings settings;
    CompanyInfo company;
    // The account-set catalogue, opened by the account-set screen and closed
    // once the account set is open.
    fb::Database catalogue;

    QString dataDir() const { return programDir + QStringLiteral("Data/"); }
};

// The process-wide instance.
AppContext& appContext();
// Back to an empty context (tests).
void resetAppContext();
