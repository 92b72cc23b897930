#pragma once

#include <QString>

#include <stdexcept>

// A failure of the report engine; the message is shown to the user as it is,
// so it is written in Chinese.
class ReportError : public std::runtime_error {
public:
    explicit ReportError(const QString& message);
    QString message() const { return message_; }

private:
    QString message_;
};

// A template document that cannot be read. The message starts with
// kReportFormatErrorPrefix followed by what is wrong and where.
class ReportFormatError : public ReportError {
public:
    explicit ReportFormatError(const QString& detail);
};

inline const QString kReportFormatErrorPrefix = QStringLiteral("报表格式文件无法读取：");
