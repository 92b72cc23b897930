#pragma once

#include <QString>
#include <optional>
#include <vector>

struct CurrentOperator;

class Tdm;

// The administration of operators and their rights: who may change whom,
// the checks of the operator dialog and the statements that add, change and
// delete operators and store their rights. Every change runs in one
// transaction of its own; database errors reach the caller as fb::Error and
// leave nothing written.
//
// Passwords and hint answers are stored as salted hashes (as the login reads
// them), so no stored password is ever read back for display.
namespace OperatorAdmin {

// The built-in administrator: the code "admin" in any letter case.
bool isAdminCode(const QString& code);

// --- who may change whom
// Each returns the warning that refuses the action of the logged-in operator
// `current` on the operator `selected` (both codes), empty when allowed.
// Only the administrator manages other operators; the administrator's own
// entry keeps every right and cannot be removed.
[[nodiscard]] QString editRefusal(const QString& current, const QString& selected);
[[nodiscard]] QString deleteRefusal(const QString& current, const QString& selected);
[[nodiscard]] QString saveRightsRefusal(const QString& current, const QString& selected);
[[nodiscard]] QString selectAllRefusal(const QString& current, const QString& selected);
[[nodiscard]] QString clearAllRefusal(const QString& current, const QString& selected);

// --- the operator dialog
inline const QString kStateInUse = QStringLiteral("使用");
inline const QString kStateStopped = QStringLiteral("停用");

// What the dialog holds when "保存(&S)" is pressed, untrimmed.
struct OperatorInput {
    QString code;
    QString name;
    QString password;
    QString password2;
    QString state; // kStateInUse, kStateStopped or empty
    QString question;
    QString answer;
    QString note;
};

// The field a refusal points the user to.
enum class Field { None, Name, Question, Answer, Password2, State };
struct Refusal {
    QString text;
    Field field = Field::None;
};

// The checks of "保存(&S)" in their order; the first that fails, or nothing.
// The existence test reads the database (fb::Error on failure).
[[nodiscard]] std::optional<Refusal> checkInput(Tdm& dm, bool adding, const OperatorInput& in);

// The characters a password may hold: A–Z, a–z, 0–9 and ! . _ ~
bool isPasswordChar(QChar c);
bool isPasswordText(const QString& text);

// Adds the operator with a copy of the module catalogue, every right denied
// (CANPOP 0) until the administrator saves rights for him.
void addOperator(Tdm& dm, const OperatorInput& in);

// An operator as the dialog shows it for editing; no secrets.
struct OperatorRecord {
    QString code;
    QString name;
    QString state; // kStateInUse, kStateStopped or empty
    QString note;
};
std::optional<OperatorRecord> loadOperator(Tdm& dm, const QString& code);

// Changes the operator `code`: name, state and note as given; password,
// question and answer only when typed (empty keeps the stored ones). When
// `code` is the logged-in operator, `loggedIn` takes the new name.
// Throws fb::Error when there is no such operator.
void editOperator(Tdm& dm, const QString& code, const OperatorInput& in, CurrentOperator& loggedIn);

// Removes the operator and his rights together. The administrator is never
// removed (fb::Error); so is an operator another workstation removed first.
void deleteOperator(Tdm& dm, const QString& code);

// --- rights
// One ZLUSERMODULE row of an operator, parents before children.
struct RightItem {
    int mainKey = 0;
    int upKey = 0;
    QString chName;
    int ifForm = 0;
    bool allowed = false;
};
std::vector<RightItem> loadRights(Tdm& dm, const QString& code);

struct RightTick {
    int mainKey = 0;
    bool allowed = false;
};
// Stores one flag per module of the operator in one batch. The administrator
// keeps every right (fb::Error); a batch that does not meet exactly one row
// per module (the operator or a module row gone) is refused as a whole.
void saveRights(Tdm& dm, const QString& code, const std::vector<RightTick>& ticks);

} // namespace OperatorAdmin
