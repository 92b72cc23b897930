#pragma once

class Tdm;
struct AppContext;

// "备份当前账套" and "恢复旧的账套" of the system menu. The local kind copies
// the account-set file with the connection let go, so the copy is never torn;
// the connection is opened again whatever happens. A restore replaces the
// account set only with a file found to be a whole account set of this
// program, and keeps the old one until the new one has opened.
namespace MenuBackup {

void backup(Tdm& dm, const AppContext& app);
void restore(Tdm& dm, const AppContext& app);

} // namespace MenuBackup
