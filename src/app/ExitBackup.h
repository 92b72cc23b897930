#pragma once

#include <QString>
#include <functional>

class Tdm;
struct AppContext;

// The backup taken when the user leaves with "备份退出", by connection kind.
// Every outcome is told to the user; none keeps the program from ending.
namespace ExitBackup {

using Progress = std::function<void(qint64 received, qint64 total)>;

void run(Tdm& dm, const AppContext& app, const Progress& progress = {});

// The local kind: a compressed copy of the account-set file in the backup
// folder, named by the time stamp. Returns the written file, or empty.
QString local(Tdm& dm, const AppContext& app);
// The LAN kind: the server takes the backup (administrator only).
void lan(const AppContext& app);
// The cloud kind: the server's backup is downloaded (administrator only).
QString cloud(const AppContext& app, const Progress& progress);

} // namespace ExitBackup
