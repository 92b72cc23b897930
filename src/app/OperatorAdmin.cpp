/*
 * Turns the operator dialog's input and the rights grid into checks and Firebird statements on
 * ZLUSERINFO and ZLUSERMODULE. The refusal functions all build on managesOthers and isAdminCode
 * and only compare codes, without reading the database. checkInput should run before addOperator
 * or editOperator, because those two write what they are given without checking it again. Each
 * writing function opens its own fb::Transaction and commits only after every statement and
 * row-count check has passed, so a throw skips the commit. The dialog's state text is mapped to
 * the stored USESTATE integer (1 or 0) and back.
 */
#include "app/OperatorAdmin.h"

#include "data/AppContext.h"
#include "data/PasswordHash.h"
#include "data/UnitDm.h"
#include "data/fb/Error.h"
#include "data/fb/Statement.h"

namespace OperatorAdmin {

namespace {

// True only when `current` is not the administrator and the two codes differ after trimming. A
// non-administrator acting on himself is allowed: "bob" and " bob " give false.
bool managesOthers(const QString& current, const QString& selected)
{
    return !isAdminCode(current) && selected.trimmed() != current.trimmed();
}

fb::TransactionOptions readOnly()
{
    return fb::TransactionOptions().setAccess(fb::Access::ReadOnly);
}

// A null USESTATE, or any value other than 1 or 0, gives empty text, which leaves the dialog's
// state unchosen.
QString stateText(const fb::Value& v)
{
    if (v.isNull())
        return {};
    switch (v.toInt()) {
    case 1: return kStateInUse;
    case 0: return kStateStopped;
    default: return {};
    }
}

// Any text but kStateInUse, the empty text included, stores 0; checkInput refuses an empty state
// before this is reached.
int stateValue(const QString& state)
{
    return state == kStateInUse ? 1 : 0;
}

} // namespace

bool isAdminCode(const QString& code)
{
    return Tdm::isAdminCode(code);
}

QString editRefusal(const QString& current, const QString& selected)
{
    if (managesOthers(current, selected))
        return QStringLiteral("您不是系统管理员，不能修改其它操作员信息。");
    return {};
}

// A non-administrator is refused before `selected` is looked at, so he gets the first message even
// when he picks the administrator.
QString deleteRefusal(const QString& current, const QString& selected)
{
    if (!isAdminCode(current))
        return QStringLiteral("不是系统管理员，不能删除操作员，请用系统管理员登陆再操作。");
    if (isAdminCode(selected))
        return QStringLiteral("系统内置的管理员帐号不能删除。");
    return {};
}

// The administrator test comes first here, while selectAllRefusal and clearAllRefusal test
// managesOthers first. A non-administrator who selects the administrator therefore gets a
// different message from each.
QString saveRightsRefusal(const QString& current, const QString& selected)
{
    if (isAdminCode(selected))
        return QStringLiteral("当前选中的为系统管理员，不能更改权限。");
    if (managesOthers(current, selected))
        return QStringLiteral("您不是系统管理员，不能修改其它操作员信息，请联系管理员来操作。");
    return {};
}

QString selectAllRefusal(const QString& current, const QString& selected)
{
    if (managesOthers(current, selected))
        return QStringLiteral("您不是系统管理员，不能更改其它操作员信息，请联系管理员来操作。");
    if (isAdminCode(selected))
        return QStringLiteral("当前选中的为系统管理员，具有最高权限，不需再执行此操作。");
    return {};
}

QString clearAllRefusal(const QString& current, const QString& selected)
{
    if (managesOthers(current, selected))
        return QStringLiteral("您不是管理员，不能更改其它操作员信息，请联系管理员来操作。");
    if (isAdminCode(selected))
        return QStringLiteral("系统管理员为内置账号，不能修改权限。");
    return {};
}

// Returns at the first failing check, in the order written. Question and answer are required only
// when adding, because an edit keeps the stored ones when they are left empty.
std::optional<Refusal> checkInput(Tdm& dm, bool adding, const OperatorInput& in)
{
    const QString code = in.code.trimmed();
    if (code.isEmpty())
        return Refusal{QStringLiteral("操作员编码不能为空。"), Field::None};
    if (in.name.trimmed().isEmpty())
        return Refusal{QStringLiteral("请选择操作员。"), Field::Name};
    if (adding && in.question.trimmed().isEmpty())
        return Refusal{QStringLiteral("请输入密码提示问题，用于找回密码。"), Field::Question};
    if (adding && in.answer.trimmed().isEmpty())
        return Refusal{QStringLiteral("请输入密码提示问题的回答，用于找回密码。"), Field::Answer};
    // Both passwords are compared trimmed, so "abc " and "abc" match.
    if (in.password.trimmed() != in.password2.trimmed())
        return Refusal{QStringLiteral("两次输入的用户密码不一致，请重新输入。"), Field::Password2};
    if (in.state.isEmpty())
        return Refusal{QStringLiteral("请选择该用户的状态。"), Field::State};
    if (in.state == kStateStopped && code == QLatin1String("admin"))
        return Refusal{QStringLiteral("系统内置帐号，不能停用。"), Field::State};
    // The only database read, and it comes after the text checks. It looks up the trimmed code.
    if (adding && dm.HaveValue(QStringLiteral("ZLUserInfo"), QStringLiteral("USERCODE"), code))
        return Refusal{QStringLiteral("该操作员的编号已经存在，请选择其它职员作为操作员。"), Field::Name};
    if (adding && (isAdminCode(code) || in.name.trimmed() == QStringLiteral("管理员")))
        return Refusal{QStringLiteral("该名称为内置管理员账号，不能添加，请重新选择。"), Field::Name};
    return std::nullopt;
}

bool isPasswordChar(QChar c)
{
    // Checks single UTF-16 code units against ASCII ranges, so accented or CJK letters fail.
    // isPasswordText returns true for empty text.
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == u'!' || u == u'.'
           || u == u'_' || u == u'~';
}

bool isPasswordText(const QString& text)
{
    for (const QChar c : text)
        if (!isPasswordChar(c))
            return false;
    return true;
}

// The user row and the copied module catalogue go into one transaction. If the insert or the
// row-count check throws, the commit is never reached.
void addOperator(Tdm& dm, const OperatorInput& in)
{
    const QString code = in.code.trimmed();
    fb::Transaction tr(dm.db());
    fb::execute(
        tr,
        QStringLiteral("INSERT INTO ZLUSERINFO (USERCODE, USERNAME, USERPASSWORD, USESTATE, USERWENTI, USERDAAN, "
                       "USERNOTE) VALUES (:sCode, :sName, :sPassWord, :iState, :sWenTi, :sDaan, :sNote)"),
        {{QStringLiteral("sCode"), code},
         {QStringLiteral("sName"), in.name.trimmed()},
         {QStringLiteral("sPassWord"), PasswordHash::make(in.password.trimmed())},
         {QStringLiteral("iState"), stateValue(in.state)},
         {QStringLiteral("sWenTi"), in.question.trimmed()},
         {QStringLiteral("sDaan"), PasswordHash::make(in.answer.trimmed())},
         {QStringLiteral("sNote"), in.note.trimmed()}});

    // Every ZlFunModule row becomes one ZlUserModule row for the new code, with its five catalogue
    // columns copied and CanPop 0.
    std::vector<fb::Params> batch;
    for (const fb::Row& m :
         fb::query(tr, QStringLiteral("SELECT MAINKEY, UPKEY, MODULEENNAME, MODULECHNAME, IFFORM FROM ZlFunModule"))) {
        batch.push_back({{QStringLiteral("P1"), code},
                         {QStringLiteral("P2"), m[0]},
                         {QStringLiteral("P3"), m[1]},
                         {QStringLiteral("P4"), m[2]},
                         {QStringLiteral("P5"), m[3]},
                         {QStringLiteral("P6"), m[4]},
                         {QStringLiteral("P7"), 0}});
    }
    fb::Statement insert(dm.db(),
                         QStringLiteral("INSERT INTO ZlUserModule(UserCode, MainKey, UpKey, ModuleEnName, "
                                        "ModuleChName, IfForm, CanPop)VALUES(:P1, :P2, :P3, :P4, :P5, :P6, :P7)"));
    // An empty catalogue skips the batch. Otherwise a batch whose affected-row total is not one
    // per catalogue row throws before the commit.
    if (!batch.empty() && insert.executeBatch(tr, batch) != static_cast<qint64>(batch.size()))
        throw fb::Error(QStringLiteral("操作员权限写入的行数不符。"));
    tr.commit();
}

std::optional<OperatorRecord> loadOperator(Tdm& dm, const QString& code)
{
    // The read-only transaction is committed before the row is turned into a record. An unknown
    // code gives nullopt.
    fb::Transaction tr(dm.db(), readOnly());
    const auto row = fb::queryOne(
        tr, QStringLiteral("SELECT USERCODE, USERNAME, USESTATE, USERNOTE FROM ZLUSERINFO WHERE USERCODE=:sCode"),
        {{QStringLiteral("sCode"), code.trimmed()}});
    tr.commit();
    if (!row)
        return std::nullopt;
    const fb::Row& r = *row;
    return OperatorRecord{r[0].toString().trimmed(), r[1].toString().trimmed(), stateText(r[2]),
                          r[3].toString().trimmed()};
}

// The SET list starts with name, state and note, and grows only with the secrets that were typed.
// sCode is bound from the start and its WHERE clause is appended last. With only a password typed
// the statement reads "... USERNOTE=:sNote, USERPASSWORD=:sPassWord WHERE USERCODE=:sCode".
void editOperator(Tdm& dm, const QString& code, const OperatorInput& in, CurrentOperator& loggedIn)
{
    // Secrets left empty keep what is stored: the dialog never shows them.
    QString sql = QStringLiteral("UPDATE ZLUSERINFO SET USERNAME=:sName, USESTATE=:iState, USERNOTE=:sNote");
    fb::Params params{{QStringLiteral("sName"), in.name.trimmed()},
                      {QStringLiteral("iState"), stateValue(in.state)},
                      {QStringLiteral("sNote"), in.note.trimmed()},
                      {QStringLiteral("sCode"), code.trimmed()}};
    if (!in.password.trimmed().isEmpty()) {
        sql += QStringLiteral(", USERPASSWORD=:sPassWord");
        params.push_back({QStringLiteral("sPassWord"), PasswordHash::make(in.password.trimmed())});
    }
    if (!in.question.trimmed().isEmpty()) {
        sql += QStringLiteral(", USERWENTI=:sWenTi");
        params.push_back({QStringLiteral("sWenTi"), in.question.trimmed()});
    }
    if (!in.answer.trimmed().isEmpty()) {
        sql += QStringLiteral(", USERDAAN=:sDaan");
        params.push_back({QStringLiteral("sDaan"), PasswordHash::make(in.answer.trimmed())});
    }
    sql += QStringLiteral(" WHERE USERCODE=:sCode");
    fb::Transaction tr(dm.db());
    // Any affected-row count other than 1 throws before the commit. For example, zero rows means
    // the code no longer exists.
    if (fb::execute(tr, sql, params) != 1)
        throw fb::Error(QStringLiteral("没有编码为“%1”的操作员。").arg(code.trimmed()));
    tr.commit();
    // The logged-in operator is found by name (password change, OPERMAN of
    // every row written): renaming oneself renames the login too.
    if (loggedIn.code.trimmed() == code.trimmed())
        loggedIn.name = in.name.trimmed();
}

// The rights rows are deleted before the user row in the same transaction. Only the user-row
// delete is checked: it must hit exactly one row, while an operator with no rights rows passes.
void deleteOperator(Tdm& dm, const QString& code)
{
    if (isAdminCode(code))
        throw fb::Error(QStringLiteral("系统内置的管理员帐号不能删除。"));
    fb::Transaction tr(dm.db());
    fb::execute(tr, QStringLiteral("DELETE FROM ZlUserModule WHERE UserCode=:sUserCode"),
                {{QStringLiteral("sUserCode"), code.trimmed()}});
    if (fb::execute(tr, QStringLiteral("DELETE FROM ZLUSERINFO WHERE USERCODE=:sUserCode"),
                    {{QStringLiteral("sUserCode"), code.trimmed()}})
        != 1)
        throw fb::Error(QStringLiteral("没有编码为“%1”的操作员。").arg(code.trimmed()));
    tr.commit();
}

std::vector<RightItem> loadRights(Tdm& dm, const QString& code)
{
    fb::Transaction tr(dm.db(), readOnly());
    std::vector<RightItem> items;
    // Rows come parents first (UpKey, then MainKey). A null CANPOP counts as denied, and only the
    // value 1 counts as allowed.
    for (const fb::Row& r :
         fb::query(tr,
                   QStringLiteral("SELECT MAINKEY, UPKEY, MODULECHNAME, IFFORM, CANPOP FROM ZlUserModule "
                                  "WHERE UserCode=:sCode ORDER BY UpKey, MainKey"),
                   {{QStringLiteral("sCode"), code.trimmed()}}))
        items.push_back({static_cast<int>(r[0].toInt()), static_cast<int>(r[1].toInt()), r[2].toString().trimmed(),
                         static_cast<int>(r[3].toInt()), !r[4].isNull() && r[4].toInt() == 1});
    tr.commit();
    return items;
}

// Each tick becomes one UPDATE of CANPOP for its MainKey and the trimmed code. An empty tick list
// runs no statement and commits an empty transaction.
void saveRights(Tdm& dm, const QString& code, const std::vector<RightTick>& ticks)
{
    if (isAdminCode(code))
        throw fb::Error(QStringLiteral("当前选中的为系统管理员，不能更改权限。"));
    std::vector<fb::Params> batch;
    batch.reserve(ticks.size());
    for (const RightTick& t : ticks)
        batch.push_back({{QStringLiteral("p1"), t.allowed ? 1 : 0},
                         {QStringLiteral("P2"), t.mainKey},
                         {QStringLiteral("P3"), code.trimmed()}});
    fb::Transaction tr(dm.db());
    fb::Statement update(dm.db(),
                         QStringLiteral("UPDATE ZLUserModule SET CANPOP=:p1 WHERE MAINKEY=:P2 AND USERCODE=:P3"));
    // A total other than the tick count, for example when one module row has gone, throws before
    // the commit, so none of the ticks is stored.
    if (!batch.empty() && update.executeBatch(tr, batch) != static_cast<qint64>(batch.size()))
        throw fb::Error(QStringLiteral("操作员权限写入的行数不符。"));
    tr.commit();
}

} // namespace OperatorAdmin
