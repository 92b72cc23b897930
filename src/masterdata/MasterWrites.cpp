/*
 * Helpers for master-data writes through the database layer. They cover batches whose changed-row
 * count must match exactly, a probe for rows over a list of codes, clean-up of code lists, pinyin
 * code updates in their own transaction, and key moves that update references before the owner.
 */
#include "masterdata/MasterWrites.h"

#include "common/Pinyin.h"
#include "data/fb/Error.h"
#include "data/fb/Transaction.h"

#include <QSet>

namespace MasterWrites {

void executeBatchExact(fb::Transaction& tr, const QString& sql, const std::vector<fb::Params>& batch)
{
    // An empty batch runs nothing and opens no statement.
    if (batch.empty())
        return;
    fb::Statement statement(tr.database(), sql);
    const qint64 changed = statement.executeBatch(tr, batch);
    // For example, three sets that change only two rows throw with 3 and 2 in the message, and the
    // caller's transaction is left uncommitted.
    if (changed != static_cast<qint64>(batch.size()))
        throw fb::Error(QStringLiteral("应修改%1条记录，实际修改了%2条，已全部取消，请刷新后重试。")
                            .arg(batch.size())
                            .arg(changed));
}

void requireOneRow(qint64 affected)
{
    if (affected < 1)
        throw fb::Error(QStringLiteral("该记录已不存在，可能已被其他用户删除。"));
}

bool anyRowFor(fb::Transaction& tr, const QString& sql, const QStringList& codes)
{
    fb::Statement statement(tr.database(), sql);
    for (const QString& code : codes) {
        statement.set(u"code", code);
        // Stops at the first code that returns a row; an empty list gives false.
        if (statement.fetchOne(tr))
            return true;
    }
    return false;
}

QStringList cleanCodes(const QStringList& codes)
{
    QStringList out;
    for (const QString& code : codes) {
        const QString c = code.trimmed();
        // Codes are compared after trimming and with case counting, so " A", "A" and "" give just
        // "A".
        if (!c.isEmpty() && !out.contains(c))
            out << c;
    }
    return out;
}

void writePinyinCodes(fb::Database& db, const QString& sql,
                      const std::vector<std::pair<QString, QString>>& codesAndNames)
{
    std::vector<fb::Params> batch;
    QSet<QString> seen; // a code listed twice would be counted twice
    for (const auto& [code, name] : codesAndNames) {
        // Only the first name given for a repeated code is used.
        if (seen.contains(code))
            continue;
        seen.insert(code);
        batch.push_back({{QStringLiteral("p1"), MakePinyinCode(name, kPinyinMarkUnmapped, 255).trimmed()},
                         {QStringLiteral("p2"), code}});
    }
    // The commit runs only when every code changed exactly one row; a throw skips it.
    fb::Transaction tr(db);
    executeBatchExact(tr, sql, batch);
    tr.commit();
}

void moveKey(fb::Transaction& tr, std::initializer_list<KeyColumn> references, KeyColumn owner, const QString& oldKey,
             const QString& newKey)
{
    const fb::Params keys = {{QStringLiteral("sNew"), newKey}, {QStringLiteral("sOld"), oldKey}};
    const auto update = [&](const KeyColumn& c) {
        // Table and column names are pasted into the statement text from the KeyColumn, while both
        // key values are bound.
        return fb::execute(tr,
                           QStringLiteral("UPDATE %1 SET %2=:sNew WHERE %2=:sOld")
                               .arg(QLatin1String(c.table), QLatin1String(c.column)),
                           keys);
    };
    for (const KeyColumn& c : references)
        update(c);
    // References are updated even when they match no rows. Only the owner update must hit a row,
    // or the throw leaves the transaction uncommitted.
    requireOneRow(update(owner));
}

} // namespace MasterWrites
