#include "framework/ListPager.h"

#include "common/UiHost.h"
#include "data/AppContext.h"

int ListPager::pageSize()
{
    const int size = appContext().settings.iPageSize;
    return size > 0 ? size : 50;
}

QString ListPager::pageLabel() const
{
    return QStringLiteral("第%1页").arg(pageIndex_ + 1);
}

QString ListPager::sizeLabel()
{
    return QStringLiteral("每页%1条").arg(pageSize());
}

bool ListPager::next(bool pageHasRows)
{
    // A partly filled page still allows one step onto an empty page; from
    // there the button does nothing.
    if (!pageHasRows)
        return false;
    ++pageIndex_;
    return true;
}

bool ListPager::previous()
{
    if (pageIndex_ == 0)
        return false;
    --pageIndex_;
    return true;
}

bool ListPager::askPageSize()
{
    const auto answer = uiHost().askText(
        QStringLiteral("修改页记录"),
        QStringLiteral(
            "请输入每页显示的行数,视个人电脑网络环境而定\n\r建议取值500以下，大于此数值容易造成加载过慢或死机等"),
        QString::number(pageSize()));
    if (!answer || answer->trimmed().isEmpty())
        return false;
    bool ok = false;
    const int size = answer->trimmed().toInt(&ok);
    if (!ok) {
        ShowError(QStringLiteral("设置错误：") + QStringLiteral("“%1”不是有效的整数。").arg(answer->trimmed()));
        return false;
    }
    if (size <= 0) {
        ShowInfo(QStringLiteral("请输入一个大于1的整数"));
        return false;
    }
    AppContext& app = appContext();
    try {
        SysSettings::writeKey(app.programDir, SettingKeys::SysSet, SettingKeys::iPageSize, QString::number(size));
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("设置错误：") + QString::fromUtf8(e.what()));
        return false;
    }
    app.settings.iPageSize = size;
    pageIndex_ = 0;
    return true;
}
