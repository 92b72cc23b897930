#pragma once

// The designer's property editor: the selected element (text or
// expression, position and size, font, alignment, frame, format, barcode
// and image settings), the selected band (height, columns) and the page
// (paper, orientation, margins). Every edit goes through the callbacks the
// designer sets, each with a key naming the property, so the designer can
// record one undo step per property rather than per keystroke.

#include "reports/engine/DesignerCanvas.h"
#include "reports/engine/ReportData.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFontComboBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

class DesignerProperties : public QWidget {
    Q_OBJECT
public:
    explicit DesignerProperties(QWidget* parent = nullptr);

    using ElementEdit = std::function<void(ReportElement&)>;
    using BandEdit = std::function<void(ReportBand&)>;
    using ReportEdit = std::function<void(ReportTemplate&)>;
    std::function<void(const QString& key, const ElementEdit&)> onElementEdit;
    std::function<void(const QString& key, const BandEdit&)> onBandEdit;
    std::function<void(const QString& key, const ReportEdit&)> onReportEdit;

    // Shows the properties of `selection` in `report`.
    void load(const ReportTemplate& report, DesignerSelection selection);
    // The names offered by "插入": fields of the bound data, variables and
    // functions.
    void setInsertables(const ReportData& data);

    QGroupBox* grpElement = nullptr;
    QLineEdit* edName = nullptr;
    QPlainTextEdit* edText = nullptr;
    QComboBox* cbInsert = nullptr;
    QPushButton* btnInsert = nullptr;
    QDoubleSpinBox* spX = nullptr;
    QDoubleSpinBox* spY = nullptr;
    QDoubleSpinBox* spWidth = nullptr;
    QDoubleSpinBox* spHeight = nullptr;
    QFontComboBox* cbFontFamily = nullptr;
    QDoubleSpinBox* spFontSize = nullptr;
    QCheckBox* chkBold = nullptr;
    QCheckBox* chkItalic = nullptr;
    QCheckBox* chkUnderline = nullptr;
    QComboBox* cbHAlign = nullptr;
    QComboBox* cbVAlign = nullptr;
    QCheckBox* chkWordWrap = nullptr;
    QComboBox* cbFormat = nullptr;
    QCheckBox* chkFrameLeft = nullptr;
    QCheckBox* chkFrameTop = nullptr;
    QCheckBox* chkFrameRight = nullptr;
    QCheckBox* chkFrameBottom = nullptr;
    QDoubleSpinBox* spLineWidth = nullptr;
    QComboBox* cbBarcode = nullptr;
    QCheckBox* chkShowText = nullptr;
    QCheckBox* chkKeepAspect = nullptr;
    QPushButton* btnLoadImage = nullptr;

    QGroupBox* grpBand = nullptr;
    QDoubleSpinBox* spBandHeight = nullptr;
    QSpinBox* spColumns = nullptr;

    QGroupBox* grpPage = nullptr;
    QComboBox* cbPaper = nullptr;
    QDoubleSpinBox* spPageWidth = nullptr;
    QDoubleSpinBox* spPageHeight = nullptr;
    QComboBox* cbOrientation = nullptr;
    QDoubleSpinBox* spMarginLeft = nullptr;
    QDoubleSpinBox* spMarginTop = nullptr;
    QDoubleSpinBox* spMarginRight = nullptr;
    QDoubleSpinBox* spMarginBottom = nullptr;

private:
    void buildElementGroup();
    void buildBandGroup();
    void buildPageGroup();
    void connectEdits();
    void element(const QString& key, const ElementEdit& edit);
    void band(const QString& key, const BandEdit& edit);
    void page(const QString& key, const ReportEdit& edit);
    void loadImage();
    void insertChosen();

    bool loading_ = false;
};
