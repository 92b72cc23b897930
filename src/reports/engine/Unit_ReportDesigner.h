#pragma once

// "报表设计": the template on a page canvas with a property editor beside
// it. Elements and bands are added and deleted from the tool bar, moved and
// sized with the mouse or in the editor; "撤销" takes back the last steps;
// the "预览" tab shows the template over the bound data as it stands;
// "保存" hands the new document out through saved() (the designer stays
// open); a template that does not preview over the data is saved only when
// the user says so. Closing with unsaved changes asks whether to save them.

#include "common/UnitBase.h"
#include "reports/engine/DesignerCanvas.h"
#include "reports/engine/ReportData.h"
#include "reports/engine/ReportModel.h"

#include <QByteArray>

#include <functional>
#include <vector>

class DesignerProperties;
class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QTabWidget;
class ReportPageView;

class TfrmReportDesigner : public TfrmBase {
    Q_OBJECT
public:
    // `data` (may be null) is what the preview tab shows; it must outlive
    // the designer.
    TfrmReportDesigner(const ReportTemplate& report, const ReportData* data, QWidget* parent = nullptr);

    const ReportTemplate& reportTemplate() const { return report_; }
    bool isModified() const { return modified_; }

    DesignerSelection selection() const;
    void select(int band, int element = -1);

    // The tool bar's actions.
    void addElement(ElementKind kind);
    void addBand(BandKind kind);
    void deleteSelection();
    void undo();
    int undoSteps() const { return static_cast<int>(undo_.size()); }
    // False (after a warning) when the template cannot be saved as it is.
    bool save();
    void showPreview();

    // One change of the selected element, band or the page, as one undo
    // step; consecutive changes with the same key to the same selection
    // (typing, spinning) make a single step.
    void changeElement(const QString& key, const std::function<void(ReportElement&)>& change);
    void changeBand(const QString& key, const std::function<void(ReportBand&)>& change);
    void changeReport(const QString& key, const std::function<void(ReportTemplate&)>& change);

    QTabWidget* tabs = nullptr;
    DesignerCanvas* canvas = nullptr;
    DesignerProperties* properties = nullptr;
    ReportPageView* previewView = nullptr;
    QLabel* lblPreviewError = nullptr;
    QPushButton* btnAddText = nullptr;
    QPushButton* btnAddLine = nullptr;
    QPushButton* btnAddRect = nullptr;
    QPushButton* btnAddImage = nullptr;
    QPushButton* btnAddBarcode = nullptr;
    QComboBox* cbBandKind = nullptr;
    QComboBox* cbZoom = nullptr;
    QPushButton* btnAddBand = nullptr;
    QPushButton* btnDelete = nullptr;
    QPushButton* btnUndo = nullptr;
    QPushButton* btnPreview = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnClose = nullptr;

signals:
    void saved(const QByteArray& document);

public slots:
    void reject() override;

private:
    struct Step {
        ReportTemplate report;
        DesignerSelection selection;
    };
    void pushUndo(const QString& key = {});
    void afterChange();
    void updateActions();
    void refreshPreview();
    int targetBand() const;

    ReportTemplate report_;
    const ReportData* data_;
    std::vector<Step> undo_;
    QString lastKey_;
    DesignerSelection lastKeySelection_;
    bool modified_ = false;
};
