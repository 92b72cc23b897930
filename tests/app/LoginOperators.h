#pragma once

// Operators the login and password tests put next to the template's admin.

#include "data/PasswordHash.h"
#include "support/TestDataModule.h"

#include <QString>

namespace login_test {

struct OperatorSpec {
    QString name;
    QString code;
    QString password;
    int useState = 1;
    QString question;
    QString answer; // empty: no answer given, stored empty as operators made before choosing one
};

inline void addOperator(TestDataModule& t, const OperatorSpec& op)
{
    t.exec(QStringLiteral("INSERT INTO ZLUSERINFO (USERNAME, USERCODE, USERPASSWORD, USESTATE, USERNOTE, "
                          "USERWENTI, USERDAAN) VALUES (:n, :c, :p, :s, '', :q, :a)"),
           {{QStringLiteral("n"), op.name},
            {QStringLiteral("c"), op.code},
            {QStringLiteral("p"), PasswordHash::make(op.password)},
            {QStringLiteral("s"), op.useState},
            {QStringLiteral("q"), op.question},
            {QStringLiteral("a"), op.answer.isEmpty() ? QString() : PasswordHash::make(op.answer)}});
}

// A column of an operator's row as stored.
inline QString stored(TestDataModule& t, const QString& name, const char* column)
{
    return t
        .scalar(QStringLiteral("SELECT %1 FROM ZLUSERINFO WHERE USERNAME=:n").arg(QLatin1String(column)),
                {{QStringLiteral("n"), name}})
        .toString();
}

// 张三 may log in and has a hint question; 停用 has been stopped.
inline const OperatorSpec kZhang{QStringLiteral("张三"),           QStringLiteral("zs  "), QStringLiteral("Secret1"), 1,
                                 QStringLiteral("我的生日是多少"), QStringLiteral("abc")};
inline const OperatorSpec kStopped{QStringLiteral("停用"),           QStringLiteral("ty"),  QStringLiteral("pw"), 0,
                                   QStringLiteral("我的家乡在那里"), QStringLiteral("杭州")};

} // namespace login_test
