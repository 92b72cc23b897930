#include "app/Operators.h"

#include "data/PasswordHash.h"
#include "data/UnitDm.h"
#include "data/fb/Error.h"
#include "data/fb/Statement.h"

namespace Operators {

namespace {

struct StoredOperator {
    QString code;
    QString passwordHash;
    QString question;
    QString answerHash;
    bool mayLogIn = false;
};

const QString kFindByName = QStringLiteral(
    "SELECT USERCODE, USERPASSWORD, USESTATE, USERWENTI, USERDAAN FROM ZlUserInfo WHERE UserName=:sName");

// The row is locked when the caller is about to change it, so a second
// workstation changing the same operator waits instead of being overwritten
// after its own check passed.
std::optional<StoredOperator> findOperator(fb::Transaction& tr, const QString& name, bool forUpdate = false)
{
    const QString sql = forUpdate ? kFindByName + QStringLiteral(" WITH LOCK") : kFindByName;
    const auto row = fb::queryOne(tr, sql, {{QStringLiteral("sName"), name.trimmed()}});
    if (!row)
        return std::nullopt;
    const fb::Row& r = *row;
    return StoredOperator{r[u"USERCODE"].toString().trimmed(), r[u"USERPASSWORD"].toString(),
                          r[u"USERWENTI"].toString().trimmed(), r[u"USERDAAN"].toString(),
                          !r[u"USESTATE"].isNull() && r[u"USESTATE"].toInt() == 1};
}

fb::TransactionOptions readOnly()
{
    return fb::TransactionOptions().setAccess(fb::Access::ReadOnly);
}

// An empty stored value is an empty secret, not a refusal: operators made
// before they chose a hint question carry an empty answer, and a password
// emptied with the SQL tool (USERPASSWORD = '') must still let its operator
// in with an empty password. Only an empty typed text matches it.
bool secretMatches(const QString& typed, const QString& stored)
{
    if (stored.trimmed().isEmpty())
        return typed.trimmed().isEmpty();
    return PasswordHash::verify(typed.trimmed(), stored);
}

bool answerMatches(const QString& typed, const QString& stored)
{
    return secretMatches(typed, stored);
}

bool recoveryPasses(const std::optional<StoredOperator>& op, const QString& question, const QString& answer)
{
    return op && !answer.trimmed().isEmpty() && op->question == question.trimmed()
           && answerMatches(answer, op->answerHash);
}

void storePassword(fb::Transaction& tr, const QString& name, const QString& newPassword)
{
    const qint64 changed =
        fb::execute(tr, QStringLiteral("UPDATE ZlUserInfo SET UserPassWord=:sPWD WHERE UserName=:sName"),
                    {{QStringLiteral("sPWD"), PasswordHash::make(newPassword.trimmed())},
                     {QStringLiteral("sName"), name.trimmed()}});
    if (changed != 1)
        throw fb::Error(QStringLiteral("没有名为“%1”的操作员。").arg(name.trimmed()));
}

} // namespace

QStringList loginNames(Tdm& dm)
{
    fb::Transaction tr(dm.db(), readOnly());
    QStringList names;
    for (const fb::Row& row : fb::query(tr, QStringLiteral("SELECT UserName FROM ZlUserInfo where UseState=1")))
        names << row[0].toString();
    tr.commit();
    return names;
}

std::optional<QString> checkLogin(Tdm& dm, const QString& name, const QString& password)
{
    fb::Transaction tr(dm.db(), readOnly());
    const auto op = findOperator(tr, name);
    tr.commit();
    if (!op || !op->mayLogIn || !secretMatches(password, op->passwordHash))
        return std::nullopt;
    if (op->passwordHash.trimmed().isEmpty() || PasswordHash::needsUpgrade(op->passwordHash)) {
        // Only now is the password known again: store it as a hash at
        // today's cost (an emptied one too, so no clear value stays).
        // The login stands even when this write fails; the next one retries.
        try {
            fb::Transaction up(dm.db());
            fb::execute(up, QStringLiteral("UPDATE ZlUserInfo SET UserPassWord=:sPWD WHERE UserCode=:sCode"),
                        {{QStringLiteral("sPWD"), PasswordHash::make(password.trimmed())},
                         {QStringLiteral("sCode"), op->code}});
            up.commit();
        } catch (const fb::Error&) {
        }
    }
    return op->code;
}

std::optional<QString> hintQuestion(Tdm& dm, const QString& name)
{
    fb::Transaction tr(dm.db(), readOnly());
    const auto op = findOperator(tr, name);
    tr.commit();
    if (!op)
        return std::nullopt;
    return op->question;
}

bool checkRecovery(Tdm& dm, const QString& name, const QString& question, const QString& answer)
{
    fb::Transaction tr(dm.db(), readOnly());
    const auto op = findOperator(tr, name);
    tr.commit();
    return recoveryPasses(op, question, answer);
}

bool recoverPassword(Tdm& dm, const QString& name, const QString& question, const QString& answer,
                     const QString& newPassword)
{
    fb::Transaction tr(dm.db());
    if (!recoveryPasses(findOperator(tr, name, true), question, answer))
        return false;
    storePassword(tr, name, newPassword);
    tr.commit();
    return true;
}

void setPassword(Tdm& dm, const QString& name, const QString& newPassword)
{
    fb::Transaction tr(dm.db());
    storePassword(tr, name, newPassword);
    tr.commit();
}

bool changeHint(Tdm& dm, const HintChange& change)
{
    fb::Transaction tr(dm.db());
    const auto op = findOperator(tr, change.name, true);
    if (!op || !secretMatches(change.password, op->passwordHash)
        || op->question != change.oldQuestion.trimmed() || !answerMatches(change.oldAnswer, op->answerHash))
        return false;
    fb::execute(tr, QStringLiteral("UPDATE ZlUserInfo SET UserWenTi=:sWenTi, UserDaan=:sDaan WHERE UserName=:sName"),
                {{QStringLiteral("sWenTi"), change.newQuestion.trimmed()},
                 {QStringLiteral("sDaan"), PasswordHash::make(change.newAnswer.trimmed())},
                 {QStringLiteral("sName"), change.name.trimmed()}});
    tr.commit();
    return true;
}

bool oldPasswordMatches(const QString& typed, const QString& kept)
{
    return typed.trimmed() == kept;
}

bool newPasswordsMatch(const QString& first, const QString& repeated)
{
    return first.trimmed() == repeated.trimmed();
}

bool newPasswordFits(const QString& password)
{
    return password.trimmed().size() <= kMaxPasswordLength;
}

bool unlocks(const QString& typed, const QString& kept)
{
    return typed.compare(kept, Qt::CaseInsensitive) == 0;
}

} // namespace Operators
