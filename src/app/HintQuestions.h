#pragma once

#include <QStringList>

// The hint questions offered wherever an operator chooses one. The lists that
// show them also accept a question of the operator's own wording.
inline const QStringList kHintQuestions = {
    QStringLiteral("我最爱的人是谁"),     QStringLiteral("我爸爸的名字是什么"), QStringLiteral("我妈妈的名字是什么"),
    QStringLiteral("我的家乡在那里"),     QStringLiteral("我的生日是多少"),     QStringLiteral("我小学的名字是什么"),
    QStringLiteral("我大学的名字是什么"), QStringLiteral("我配偶的名字是什么"), QStringLiteral("我的小学老师是谁"),
    QStringLiteral("我的中学老师是谁"),
};
