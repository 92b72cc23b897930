#pragma once

#include <QString>
#include <QStringList>
#include <functional>

struct ServiceSettings;

// The administrative commands of holmsale-server, run on the server machine
// by the shop's IT person instead of SQL by hand:
//
//   init                    the catalogue Mutildb.FDB in DataDir (with the cloud key table)
//   add <name> [--note 说明] a new account set with its catalogue row and password
//   remove <name>           an account set nobody is connected to
//   list                    the account sets of the catalogue
//   passwd <name>           a new password for an account set
//   cloud-key add <customer id> <host> [<name> ...]
//                           the key a cloud customer's workstations paste (kept
//                           when there is one) and which account sets are theirs
//   cloud-key list          the customers, their account sets and keys
//
// Databases are created and dropped through the Firebird server (so the
// server's user owns the files), as the Firebird administrator named by
// ISC_USER (default SYSDBA) with the password ISC_PASSWORD or, without it,
// asked for. Passwords are never taken from the command line. Every command
// can be run twice without harm: what exists is never overwritten.
namespace AdminCommands {

// What a command needs from its terminal.
struct Terminal {
    std::function<void(const QString&)> say;   // a line on standard output
    std::function<void(const QString&)> warn;  // a line on standard error
    std::function<QString(const QString&)> ask; // a secret, read without echo where possible
    std::function<QString(const char*)> env;   // an environment variable
};

// True when `args` (the words after the options) name a command.
bool isCommand(const QStringList& args);

// Runs the command; the exit code: 0 done (or nothing to do), 1 failed,
// 2 misused.
int run(const ServiceSettings& settings, const QStringList& args, const Terminal& terminal);

// The usage text.
QString usage();

} // namespace AdminCommands
