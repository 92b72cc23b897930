#pragma once

#include <QString>

class DataSet;
class Tdm;

// What the SQL tool runs. The statements are the administrator's own text:
// running them is the tool's purpose, and who may open it is decided by the
// rights of its menu item.
namespace SqlTool {

// The update command of a text box: its non-blank lines, each unchanged, in
// order, one per line, sent as one command.
QString updateCommand(const QString& text);

// Opens `sql` as a query (read-only) and puts its rows into `result`; on
// failure `result` keeps what it had and fb::Error is thrown.
void runQuery(Tdm& dm, const QString& sql, DataSet& result);

// Executes `sql` once in a transaction of its own, committed when it
// succeeds and rolled back when it fails. Throws fb::Error.
void runUpdate(Tdm& dm, const QString& sql);

// The text of a script file: UTF-8 (with or without a byte order mark), or
// else GB18030, in which scripts written on Chinese Windows come. Throws
// std::runtime_error when the file cannot be read.
QString readScriptFile(const QString& path);

} // namespace SqlTool
