#pragma once

#include "framework/Unit_SelectCustom.h"

// The chosen employee.
struct PickedEmployee {
    QString empCode;
    QString empName; // trimmed, as bills keep it
};

// The employee picker "员工选择".
class TfrmSelectEmp : public TfrmSelectOneBase {
    Q_OBJECT
public:
    explicit TfrmSelectEmp(Tdm& dm, QWidget* parent = nullptr);

    // Shows the screen modally; returns FIsSelect.
    bool ShowMe();
    std::optional<PickedEmployee> chosen() const;

    static QString keySearchCondition(const QString& key);

protected:
    QString searchCondition(const QString& key) const override { return keySearchCondition(key); }
    QString classCondition(const QString& ids) const override;
    bool addRecord(QWidget* parent) override;
    bool hasAddRecord() const override;
};
