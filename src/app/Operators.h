#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class Tdm;

// The operators of the account set (ZLUSERINFO) as the login, the password
// screens and the lock screen see them.
//
// Passwords and hint answers are stored as salted hashes, so no statement can
// compare them: each routine finds the operator's row by name and compares the
// typed value with the stored hash here. Typed values are trimmed before they
// are compared or stored. Database errors reach the caller as fb::Error; every
// change runs in one transaction of its own.
namespace Operators {

// The password field of the login holds at most this many characters, so a
// longer password could be set but never typed.
inline constexpr int kMaxPasswordLength = 20;

// Names of the operators who may log in (USESTATE 1), in the database's order.
QStringList loginNames(Tdm& dm);

// The trimmed USERCODE of the operator `name` when the operator may log in and
// `password` is theirs; nothing otherwise. Letter case counts. An empty
// stored password (emptied with the SQL tool) is the empty password. A
// password stored empty or at a lower cost than new hashes get is stored
// again as a hash at that cost.
std::optional<QString> checkLogin(Tdm& dm, const QString& name, const QString& password);

// The operator's trimmed hint question; nothing when there is no such operator.
std::optional<QString> hintQuestion(Tdm& dm, const QString& name);

// Whether the operator exists with this hint question and answer. An operator
// who never gave an answer cannot be recovered: an empty answer never passes.
bool checkRecovery(Tdm& dm, const QString& name, const QString& question, const QString& answer);

// Sets a new password after a recovery. The recovery check is made again in
// the same transaction, so the answer alone decides; false (nothing written)
// when it does not pass.
bool recoverPassword(Tdm& dm, const QString& name, const QString& question, const QString& answer,
                     const QString& newPassword);

// Stores a new password for the operator. Throws fb::Error when there is no
// operator by that name.
void setPassword(Tdm& dm, const QString& name, const QString& newPassword);

struct HintChange {
    QString name;
    QString password;
    QString oldQuestion;
    QString oldAnswer;
    QString newQuestion;
    QString newAnswer;
};
// Replaces the operator's hint question and answer once the password, the old
// question and the old answer are right; false (nothing written) otherwise.
// An operator who never set an answer gives the old answer empty.
bool changeHint(Tdm& dm, const HintChange& change);

// --- comparisons with the password kept from the login

// The old password of a password change: trimmed, letter case counts.
bool oldPasswordMatches(const QString& typed, const QString& kept);
// The two entries of a new password, trimmed.
bool newPasswordsMatch(const QString& first, const QString& repeated);
// Whether a new password can be typed into the login afterwards.
bool newPasswordFits(const QString& password);
// The lock screen: the text exactly as typed, letter case ignored.
bool unlocks(const QString& typed, const QString& kept);

} // namespace Operators
