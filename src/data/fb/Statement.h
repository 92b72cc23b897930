#pragma once

#include "data/fb/Database.h"
#include "data/fb/Row.h"
#include "data/fb/Transaction.h"
#include "data/fb/Value.h"

#include <QString>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace fb {

// Parameter values by name, e.g. {{"sCode", code}, {"sName", name}}.
using Params = std::vector<std::pair<QString, Value>>;

// A statement prepared once and executed many times. Parameters are named
// (":sCode", case-insensitive; one name may stand in several places) or
// positional ("?"). The statement prepares itself at its first execution and
// again after its database was re-attached.
class Statement {
public:
    Statement(const Database& db, const QString& sql);
    ~Statement();
    Statement(Statement&&) noexcept;
    Statement& operator=(Statement&&) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    const QString& sql() const;
    int paramCount() const;

    // Sets every position of the named parameter; throws fb::Error for a name
    // the statement does not have.
    Statement& set(QStringView name, const Value& value);
    Statement& set(int position, const Value& value);
    Statement& set(const Params& params);
    // Forget all values; executing with a parameter left unset is an error.
    void clearParams();

    // Runs the statement; returns the number of rows inserted, updated or
    // deleted (for a SELECT, the number of rows it returned).
    qint64 execute(Transaction& tr);
    // Runs the statement once per parameter set and returns the summed count
    // of affected rows, so callers can compare it with the number queued. An
    // INSERT, UPDATE or DELETE goes in chunks of rows, one EXECUTE BLOCK each,
    // so a server sees a round trip per chunk rather than per row.
    qint64 executeBatch(Transaction& tr, const std::vector<Params>& batch);
    // INSERT/UPDATE ... RETURNING: the returned row, if any.
    std::optional<Row> executeReturning(Transaction& tr);

    std::vector<Row> fetchAll(Transaction& tr);
    std::optional<Row> fetchOne(Transaction& tr);
    // One page of the result: `count` rows after skipping `skip` rows of the
    // statement's own order.
    std::vector<Row> fetchPage(Transaction& tr, qint64 skip, qint64 count);

    // The labels of the result columns (prepares when needed).
    std::shared_ptr<const Columns> columns(Transaction& tr);

    // The statement text with the paging clause appended.
    static QString pagedSql(const QString& sql, qint64 skip, qint64 count);

    // When batches go as EXECUTE BLOCKs. A block saves round trips but costs
    // the engine a compile, so by default only connections to a server use
    // them; the embedded engine has no round trips to save.
    enum class BlockWrites { ServerOnly, Always, Never };
    static void setBlockWrites(BlockWrites policy);

    // How many statements this process has prepared so far: the measure of
    // "a fixed number of statements" in tests and benchmarks.
    static qint64 preparedCount();

private:
    // With `positionalOnly` the text is taken as it is, "?" being its only
    // parameters.
    Statement(const Database& db, const QString& sql, bool positionalOnly);
    // nullopt when the statement's parameters cannot be declared in a block.
    std::optional<qint64> executeInBlocks(Transaction& tr, const std::vector<Params>& batch);

    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// One-off helpers for statements that run once.
std::vector<Row> query(Transaction& tr, const QString& sql, const Params& params = {});
std::optional<Row> queryOne(Transaction& tr, const QString& sql, const Params& params = {});
qint64 execute(Transaction& tr, const QString& sql, const Params& params = {});

// A statement the connection keeps, prepared once on it, its values cleared:
// for the statements every save and posting runs, where preparing costs a
// round trip to a server each time. The reference lives as long as the
// connection.
Statement& kept(const Database& db, const QString& sql);
// The helpers above over kept statements.
std::vector<Row> queryKept(Transaction& tr, const QString& sql, const Params& params = {});
std::optional<Row> queryOneKept(Transaction& tr, const QString& sql, const Params& params = {});
qint64 executeKept(Transaction& tr, const QString& sql, const Params& params = {});

} // namespace fb
