#pragma once

class Tdm;
struct AppContext;

// "备份当前账套" and "恢复旧的账套" of the system menu. The local kind copies
// the account-set file with the connection let go, so the copy is never torn;
// the connection is opened again whatever happens.
namespace MenuBackup {

void backup(Tdm& dm, const AppContext& app);
void restore(Tdm& dm, const AppContext& app);

} // namespace MenuBackup
