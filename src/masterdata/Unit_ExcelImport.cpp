/*
 * Builds one import screen from an ImportKinds::Kind: a column combo per field, a combo per choice
 * and a class picker, laid out from the kinds table. Loading a file fills the sheet list, and
 * loadSheet reads one sheet into sheet_. PreviewModel shows sheet_ and fillColumnCombos guesses a
 * column for each field. importClicked turns the combos into a SpreadsheetImport::Request and runs
 * it with a progress callback that pumps events and watches cancelled_. The preview model holds a
 * raw pointer into sheet_, so it is detached before sheet_ is replaced or destroyed.
 */
#include "masterdata/Unit_ExcelImport.h"

#include "common/Common.h"
#include "common/UiHost.h"
#include "data/AppContext.h"
#include "data/UnitDm.h"
#include "framework/FormWidgets.h"
#include "framework/UnitBaseManagerForm.h"
#include "framework/Unit_ClassSelect.h"
#include "masterdata/SpreadsheetImport.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

// The loaded sheet in the preview grid, read where it is drawn.
class TfrmExcelImport::PreviewModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;
    // The pointer is not owned; resetting the model makes the view drop everything it read from
    // the previous sheet.
    void setSheet(const SheetTable* sheet)
    {
        beginResetModel();
        sheet_ = sheet;
        endResetModel();
    }
    int rowCount(const QModelIndex& parent = {}) const override
    {
        // A flat table: a valid parent has no children, and with no sheet the grid is empty.
        return parent.isValid() || !sheet_ ? 0 : int(sheet_->rows.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() || !sheet_ ? 0 : int(sheet_->columns.size());
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!sheet_ || role != Qt::DisplayRole)
            return {};
        return sheet_->rows.at(std::size_t(index.row())).value(index.column());
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (!sheet_ || role != Qt::DisplayRole)
            return {};
        if (orientation == Qt::Horizontal)
            return sheet_->columns.value(section);
        // Row headers come from the sheetRows entry at the same position, not from the model's own
        // row count.
        return sheet_->sheetRows.at(std::size_t(section));
    }

private:
    const SheetTable* sheet_ = nullptr;
};

namespace {

// Red text marks a required field. The buddy gives the label's mnemonic to the editor, and the
// caption becomes the editor's accessible name.
QLabel* captionFor(const QString& text, bool required, QWidget* buddy, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    if (required)
        label->setStyleSheet(QStringLiteral("QLabel { color: red; }"));
    label->setBuddy(buddy);
    buddy->setAccessibleName(text);
    return label;
}

} // namespace

TfrmExcelImport::TfrmExcelImport(Tdm& dm, ImportKinds::Record record, QWidget* parent)
    : TfrmBase(parent), dm_(dm), kind_(ImportKinds::of(record))
{
    setObjectName(kind_.screenName);
    setWindowTitle(kind_.caption);
    resize(900, 640);

    // Step one: the file and its sheet.
    btnLoad = makeButton(QStringLiteral("载入Excel文件"), "btnLoad", this);
    cbbSheet = new QComboBox(this);
    cbbSheet->setObjectName(QStringLiteral("cbbSheet"));
    cbbSheet->setMinimumWidth(160);
    auto* step1 = new QHBoxLayout;
    step1->addWidget(new QLabel(QStringLiteral("第一步：点击载入Excel文件"), this));
    step1->addWidget(btnLoad);
    step1->addSpacing(16);
    step1->addWidget(captionFor(QStringLiteral("Excel工作表"), false, cbbSheet, this));
    step1->addWidget(cbbSheet);
    lblSheet_ = new QLabel(this);
    lblSheet_->setObjectName(QStringLiteral("lblSheet"));
    step1->addWidget(lblSheet_, 1);

    // Step two: a sheet column per field, the choices and the category.
    auto* step2 = new QGridLayout;
    // place() fills three label/editor pairs per grid row. For example, at=4 gives grid row 1,
    // label in column 2 and editor in column 3.
    int at = 0;
    const auto place = [&](QLabel* label, QWidget* w) {
        step2->addWidget(label, at / 3, (at % 3) * 2);
        step2->addWidget(w, at / 3, (at % 3) * 2 + 1);
        ++at;
    };
    // Fields come first, then choices, then the class, so the grid order follows the kinds table.
    for (const ImportKinds::Field& f : kind_.fields) {
        auto* combo = new QComboBox(this);
        combo->setObjectName(QStringLiteral("cbb") + f.key);
        combo->setMinimumWidth(140);
        // columns_ is keyed by field key; fillColumnCombos, importClicked and the missing-choice
        // focus all look combos up by that key.
        columns_.insert(f.key, combo);
        place(captionFor(f.caption, f.required, combo, this), combo);
    }
    for (const ImportKinds::Choice& c : kind_.choices) {
        auto* combo = new QComboBox(this);
        combo->setObjectName(QStringLiteral("cbb") + c.key);
        combo->addItems(c.options);
        combo->setCurrentText(c.preset);
        choices_.insert(c.key, combo);
        place(captionFor(c.caption, true, combo, this), combo);
    }
    cbbClass = new DropDownCombo(this);
    cbbClass->setObjectName(QStringLiteral("cbbClass"));
    // The class list is never filled by opening the drop-down; chooseClass runs the picker and
    // puts its single result in the combo.
    cbbClass->onDropDown = [this] {
        chooseClass();
        return false;
    };
    place(captionFor(QStringLiteral("所属类别"), true, cbbClass, this), cbbClass);

    // Commands, and the progress of a long import.
    btnImport = makeButton(QStringLiteral("开始导入"), "btnImport", this);
    btnTemplate = makeButton(QStringLiteral("打开模板"), "btnTemplate", this);
    btnClose = makeButton(QStringLiteral("关闭"), "btnClose", this);
    btnCancel = makeButton(QStringLiteral("取消"), "btnCancel", this);
    progress = new QProgressBar(this);
    progress->setObjectName(QStringLiteral("progress"));
    auto* commands = new QHBoxLayout;
    commands->addWidget(progress, 1);
    commands->addWidget(btnCancel);
    commands->addStretch();
    commands->addWidget(btnImport);
    commands->addWidget(btnTemplate);
    commands->addWidget(btnClose);
    // The progress bar and Cancel button are shown only between setBusy(true) and setBusy(false).
    progress->hide();
    btnCancel->hide();

    preview = new QTableView(this);
    preview->setObjectName(QStringLiteral("dbgExcel"));
    preview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    preview->setAccessibleName(QStringLiteral("Excel数据"));
    model_ = new PreviewModel(this);
    preview->setModel(model_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(step1);
    layout->addWidget(new QLabel(QStringLiteral("第二步：选择EXCEL字段对应软件中的字段（红色字段为必选）"), this));
    layout->addLayout(step2);
    layout->addLayout(commands);
    layout->addWidget(preview, 1);

    connect(btnLoad, &QPushButton::clicked, this, &TfrmExcelImport::loadClicked);
    connect(cbbSheet, &QComboBox::activated, this, &TfrmExcelImport::loadSheet);
    connect(btnImport, &QPushButton::clicked, this, &TfrmExcelImport::importClicked);
    connect(btnTemplate, &QPushButton::clicked, this, &TfrmExcelImport::templateClicked);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    // Cancel only sets a flag. The click is delivered because the progress callback calls
    // processEvents, and the callback then reads the flag.
    connect(btnCancel, &QPushButton::clicked, this, [this] { cancelled_ = true; });
}

TfrmExcelImport::~TfrmExcelImport()
{
    // sheet_ is destroyed before the child model, so the model must stop pointing into it first.
    model_->setSheet(nullptr);
}

void TfrmExcelImport::loadClicked()
{
    const QString file = uiHost()
                             .askOpenFile(QStringLiteral("载入Excel文件"), QString(),
                                          QStringLiteral("EXCEL文件|*.xls;*.xlsx;*.csv"))
                             .trimmed();
    // An empty name means the file dialog was cancelled.
    if (!file.isEmpty())
        loadFile(file);
}

bool TfrmExcelImport::loadFile(const QString& file)
{
    QString error;
    std::optional<QStringList> names;
    {
        // The wait window lives only for this block, so it is closed before any error is shown.
        WaitWindow wait(QStringLiteral("正在载入Excel文件，请稍后......"));
        names = SheetFiles::sheetNames(file, &error);
    }
    if (!names) {
        ShowError(QStringLiteral("载入EXCEL文件错误：") + error);
        return false;
    }
    file_ = file;
    cbbSheet->clear();
    cbbSheet->addItems(*names);
    // When a workbook has sheets, the first one is loaded at once; with none, no sheet is current.
    cbbSheet->setCurrentIndex(names->isEmpty() ? -1 : 0);
    if (!names->isEmpty())
        loadSheet(0);
    return sheet_.has_value();
}

void TfrmExcelImport::loadSheet(int index)
{
    // Ignores calls made before a file is loaded, and index -1 from a cleared combo.
    if (file_.isEmpty() || index < 0)
        return;
    QString error;
    std::optional<SheetTable> loaded;
    {
        WaitWindow wait(QStringLiteral("正在载入Excel文件，请稍后......"));
        loaded = SheetFiles::load(file_, index, &error);
    }
    // Detaches the model before sheet_ is overwritten, because the model points into the
    // optional's storage.
    model_->setSheet(nullptr);
    sheet_ = std::move(loaded);
    if (!sheet_) {
        lblSheet_->clear();
        // After a failed load the combos are refilled with only the blank entry, so mappings from
        // the old sheet do not survive.
        fillColumnCombos();
        ShowError(QStringLiteral("载入EXCEL文件错误：") + error);
        return;
    }
    model_->setSheet(&*sheet_);
    preview->resizeColumnsToContents();
    lblSheet_->setText(QStringLiteral("共%1行数据").arg(sheet_->rows.size()));
    fillColumnCombos();
}

void TfrmExcelImport::fillColumnCombos()
{
    const QStringList columns = sheet_ ? sheet_->columns : QStringList();
    const QHash<QString, int> guessed = SpreadsheetImport::guessColumns(kind_, columns);
    for (auto it = columns_.cbegin(); it != columns_.cend(); ++it) {
        QComboBox* combo = it.value();
        combo->clear();
        combo->addItem(QString()); // no column
        combo->addItems(columns);
        // Entry 0 is the blank "no column" item, so a guessed column index is shifted by one. For
        // example, a guess of column 2 selects combo entry 3.
        combo->setCurrentIndex(guessed.contains(it.key()) ? guessed.value(it.key()) + 1 : 0);
    }
}

void TfrmExcelImport::chooseClass()
{
    TfrmClassSelect picker(dm_, this);
    picker.ShowMe(kind_.classTable);
    // The picker's text is expected in the "id)name" form that importClicked parses. An empty
    // result keeps the previous class.
    const QString chosen = picker.GetClass().trimmed();
    if (chosen.isEmpty())
        return;
    cbbClass->clear();
    cbbClass->addItem(chosen);
    cbbClass->setCurrentIndex(0);
}

void TfrmExcelImport::templateClicked()
{
    // The path is joined directly, so programDir must end with a separator.
    const QString file = appContext().programDir + QStringLiteral("Excel/") + kind_.templateFile;
    if (!QFileInfo::exists(file)) {
        ShowWarning(QStringLiteral("模板文件不存在：") + file);
        return;
    }
    TfrmBaseManager::openFile(file);
}

void TfrmExcelImport::setBusy(bool busy)
{
    // Only loading, sheet choice, import and close are locked; resetting cancelled_ on both entry
    // and exit keeps a late click from cancelling the next run.
    for (QWidget* w : {static_cast<QWidget*>(btnLoad), static_cast<QWidget*>(cbbSheet),
                       static_cast<QWidget*>(btnImport), static_cast<QWidget*>(btnClose)})
        w->setEnabled(!busy);
    progress->setVisible(busy);
    btnCancel->setVisible(busy);
    cancelled_ = false;
}

void TfrmExcelImport::importClicked()
{
    SpreadsheetImport::Request request;
    // A field left on the blank entry is left out of the request; the others map back to
    // zero-based sheet columns.
    for (auto it = columns_.cbegin(); it != columns_.cend(); ++it)
        if (it.value()->currentIndex() > 0)
            request.columns.insert(it.key(), it.value()->currentIndex() - 1);
    for (auto it = choices_.cbegin(); it != choices_.cend(); ++it)
        if (!it.value()->currentText().isEmpty())
            request.choices.insert(it.key(), it.value()->currentText());
    bool ok = false;
    // "12)Shoes" gives TextBefore "12" and classId 12. An empty or non-numeric prefix gives -1.
    const int classId = TextBefore(cbbClass->currentText(), QStringLiteral(")")).trimmed().toInt(&ok);
    request.classId = ok ? classId : -1;
    const AppContext& app = appContext();
    request.operatorName = app.op.name;
    request.priceFormat = app.settings.priceSet;
    request.countFormat = app.settings.countSet;

    // Checked before any row is touched. Focus goes to the combo of the missing key: CLASSID means
    // the class picker, otherwise the key is looked up in columns_ and then in choices_.
    if (const auto missing = SpreadsheetImport::missingChoice(kind_, request)) {
        ShowWarning(missing->message, kWarningTitle);
        QComboBox* combo = missing->key == u"CLASSID" ? cbbClass : columns_.value(missing->key, choices_.value(missing->key));
        if (combo) {
            combo->setFocus();
            // Only ordinary combos get their popup opened; opening the class combo would start the
            // picker.
            if (combo != cbbClass)
                combo->showPopup();
        }
        return;
    }
    // With no sheet loaded, the import runs over an empty table and the outcome decides the
    // message.
    const SheetTable empty;
    const SheetTable& rows = sheet_ ? *sheet_ : empty;

    setBusy(true);
    const SpreadsheetImport::Outcome outcome =
        SpreadsheetImport::run(dm_.db(), kind_, rows, request, [this](int done, int total) {
            // A maximum of at least 1 keeps the bar from switching to Qt's busy indicator when
            // total is 0.
            progress->setMaximum(std::max(total, 1));
            progress->setValue(done);
            QApplication::processEvents();
            // Returning false asks run() to stop; that comes back as a Cancelled failure, which is
            // shown silently.
            return !cancelled_;
        });
    setBusy(false);

    // Only success closes the dialog. After a failure it stays open so the mappings can be changed
    // and the import retried.
    if (!outcome.failure) {
        ShowInfo(SpreadsheetImport::doneText(outcome.imported), kInfoTitle);
        accept();
        return;
    }
    using Kind = SpreadsheetImport::Failure::Kind;
    const SpreadsheetImport::Failure& f = *outcome.failure;
    switch (f.kind) {
    case Kind::EmptyCode: ShowInfo(f.message, kInfoTitle); break;
    case Kind::EmptyName:
    case Kind::MissingChoice: ShowWarning(f.message, kWarningTitle); break;
    case Kind::Cancelled: break;
    case Kind::BadCell:
    case Kind::Duplicate:
    case Kind::Database: ShowError(f.message, kErrorTitle); break;
    }
}
