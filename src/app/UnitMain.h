#pragma once

#include <QMainWindow>

class QTabWidget;
class Tdm;
struct AppContext;

// The main window: the frame every screen opens in as a tab page, with the
// home page always first. Closing it goes through the exit dialog.
class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    TfrmMain(Tdm& dm, AppContext& app, QWidget* parent = nullptr);

    QTabWidget* tabs() const { return tabs_; }
    // The main window's title for the current company.
    static QString titleFor(const AppContext& app);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildStatusBar();

    Tdm& dm_;
    AppContext& app_;
    QTabWidget* tabs_ = nullptr;
};
