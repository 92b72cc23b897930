#pragma once

#include <QDateEdit>

// The date field of every screen. A plain date field makes another date of a
// typed one that is no calendar date (2026-02-30 becomes 2026-02-03) without
// a word, by refusing the digit that would make it wrong;
// this one tells the user on leaving the field and goes back to the date it
// held before the typing. Typed over the whole text, a date may also be
// written without its dashes (20261231), as many users write it.
class DateField : public QDateEdit {
    Q_OBJECT
public:
    explicit DateField(QWidget* parent = nullptr);
    DateField(const QDate& date, QWidget* parent = nullptr);

    static const QString kRefusal;

protected:
    QValidator::State validate(QString& input, int& pos) const override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // True when a refused text was put right (and the user told).
    bool refuseTypedText();
    // Reads a date typed as plain text over the whole field; true when there
    // was one (taken, or marked refused).
    bool takeFreeText();
    void showFree(const QString& text);

    mutable bool refused_ = false; // a digit typed since entering was refused
    QDate before_;
    bool telling_ = false;
    bool free_ = false; // the text is being typed anew, read on leaving
};
