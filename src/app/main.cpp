// 禾岚进销存普及版 — program entry.
//
// The start-up screens (account-set choice, login, main window) are still to
// come; for now the program opens the local account-set catalogue of its
// program folder and reports what it found.

#include "data/SysSettings.h"
#include "data/TemplateBuilder.h"
#include "data/fb/Error.h"
#include "data/fb/Statement.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTextStream>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("禾岚进销存普及版"));

    const QString programDir = QDir(QCoreApplication::applicationDirPath()).absolutePath() + QLatin1Char('/');
    const QString catalogue = programDir + QStringLiteral("Data/") + QString::fromLatin1(TemplateBuilder::kCatalogueFileName);
    QString text;
    bool ok = false;
    try {
        SysSettings::createIfMissing(programDir);
        const SysSettings settings = SysSettings::load(programDir);
        if (!QFile::exists(catalogue))
            throw fb::Error(QStringLiteral("找不到账套管理文件 %1。").arg(catalogue));
        fb::Database db = fb::Database::attach(fb::ConnectionParams::embedded(catalogue, settings.localUser));
        fb::Transaction tr(db, fb::TransactionOptions().setAccess(fb::Access::ReadOnly));
        const auto rows = fb::query(tr, QStringLiteral("SELECT DBNAME FROM MUTILDBTABLE ORDER BY ID"));
        QStringList names;
        for (const auto& row : rows)
            names << row[u"DBNAME"].toString().trimmed();
        tr.commit();
        text = QStringLiteral("已打开账套管理文件，共有 %1 个账套。").arg(rows.size());
        if (!names.isEmpty())
            text += QStringLiteral("\n") + names.join(QStringLiteral("、"));
        ok = true;
    } catch (const fb::Error& e) {
        text = QStringLiteral("连接到账套管理文件失败。") + e.message();
    } catch (const std::exception& e) { // the settings file could not be read or written
        text = QString::fromUtf8(e.what());
    }

    QTextStream(stdout) << text << Qt::endl;
    if (ok)
        QMessageBox::information(nullptr, QStringLiteral("友情提示"), text);
    else
        QMessageBox::warning(nullptr, QStringLiteral("系统警告"), text);
    return ok ? 0 : 1;
}
