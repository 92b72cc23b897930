#pragma once

#include "reports/engine/ReportData.h"
#include "reports/print/BillType.h"

#include <QDate>
#include <QString>

class QWidget;
class Tdm;

// The two ways into the print screen "单据格式管理" (TfrmBillReport). Both list
// the templates of the kind and show the screen modally; a failure to load
// shows "载入报表数据出错：" + message.
namespace PrintReports {

// A bill by its number: the header row of its table and its lines, read
// here. The printed flag is set on that bill after a real print.
void ShowReport(Tdm& dm, QWidget* parent, TBillType type, const QString& billCode);

// Data a screen already holds (a report, a statement, the label list, an
// entry screen's bill). `billCode`: the bill to mark printed, if any;
// `begin`/`end`: the period of a report ("dBeginDate", "dEndDate").
void ShowReport(Tdm& dm, QWidget* parent, TBillType type, ReportData data, const QString& billCode = {},
                const QDate& begin = {}, const QDate& end = {});

} // namespace PrintReports
