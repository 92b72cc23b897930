#pragma once

#include <QWidget>

class QTabWidget;
class QTreeWidget;
class TfrmMain;

// The home page "软件首页": the program's functions as large buttons, one tab
// per subject. Every button runs its main-menu item, so the menu's rights
// hold here too; a denied one is answered with a message, not greyed.
class TfrmUI : public QWidget {
    Q_OBJECT
public:
    TfrmUI(TfrmMain& main, int iDefaultUI, QWidget* parent = nullptr);

    QTabWidget* pages() const { return pages_; }

    // Runs a menu item the way a button does. `rightsItem` is the item whose
    // rights count (the period item for its two reports); empty: `menuItem`.
    void perform(const QString& menuItem, const QString& rightsItem = QString());

protected:
    void closeEvent(QCloseEvent* event) override;
    // A click on a greyed button says why nothing happens.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildPage(int tabIndex);
    QWidget* buildQuickStart(int tabIndex);
    QWidget* buildButton(int tabIndex, int buttonIndex);
    QTreeWidget* buildReportList(int tabIndex);
    bool available(const QString& menuItem) const;

    TfrmMain& main_;
    QTabWidget* pages_ = nullptr;
};
