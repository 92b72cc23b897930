#pragma once

#include "bills/BillGrid.h"
#include "money/SettlementLines.h"

// The documents of a receipt or payment as its grid shows them, amounts in
// the money format.
class SettlementRowsModel : public BillRowsModel {
    Q_OBJECT
public:
    SettlementRowsModel(SettlementLines::Rows& rows, std::function<QString()> moneyFormat, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QString text(int row, int column) const override;
    // The amount and the note, the cells the user types, in red on white; the
    // document's figures in black on light grey.
    QVariant data(const QModelIndex& index, int role) const override;
    void setText(int row, int column, const QString& text) override;
    void resetLines(int rows) override;
    void removeLine(int row) override;
    void appendLine(int number) override;
    void clearRows() override;
    int lastNumber() const override;
    int filledRows() const override;
    QString copyText() const override;

private:
    SettlementLines::Rows& rows_;
    std::function<QString()> moneyFormat_;
};
