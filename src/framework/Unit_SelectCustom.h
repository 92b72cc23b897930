#pragma once

#include "framework/Unit_SelectSp.h"

#include <optional>

// The partner and employee pickers: one row is chosen; the tree lists rows
// as soon as its selection changes, so loading it lists everything.
class TfrmSelectOneBase : public TfrmSelectMasterBase {
    Q_OBJECT
protected:
    TfrmSelectOneBase(Tdm& dm, const Setup& setup, QString baseSql, QString stateCondition, QString errorPrefix,
                      QWidget* parent);
    // Loads the tree (and with it the whole list) and the saved layout; the
    // concrete picker calls it once it is fully built.
    void start();

    QString listSql(const QString& sWhere) const override;
    bool openPage() override;

private:
    QString stateCondition_;
    QString errorPrefix_;
};

// The chosen partner.
struct PickedCustom {
    QString cusCode;
    QString cusName;
    QString cusAddr;
    QString cusPhone;
    QString cusMan;
    // How a bill shows it: "code)name".
    QString codeAndName() const { return cusCode + QStringLiteral(")") + cusName; }
};

// The partner picker "往来单位选择".
class TfrmSelectCustom : public TfrmSelectOneBase {
    Q_OBJECT
public:
    explicit TfrmSelectCustom(Tdm& dm, QWidget* parent = nullptr);

    // Shows the screen modally; returns FIsSelect.
    bool ShowMe();
    // The current row once a choice was confirmed.
    std::optional<PickedCustom> chosen() const;

    static QString keySearchCondition(const QString& key);

protected:
    QString searchCondition(const QString& key) const override { return keySearchCondition(key); }
    QString classCondition(const QString& ids) const override;
    bool addRecord(QWidget* parent) override;
    bool hasAddRecord() const override;
};
