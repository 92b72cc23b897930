/*
 * Stores each message twice: as a QString and as what()'s std::string.
 */
#include "reports/engine/ReportError.h"

ReportError::ReportError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}

ReportFormatError::ReportFormatError(const QString& detail) : ReportError(kReportFormatErrorPrefix + detail) {}
