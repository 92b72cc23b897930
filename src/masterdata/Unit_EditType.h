#pragma once

#include "framework/UnitBaseBaseInfoInputForm.h"

// The one-field dialog of a named list: "输入名称", Enter saves. Adding keeps
// the dialog open for the next name.
class TfrmEditType : public TfrmBaseBaseInfoInput {
    Q_OBJECT
public:
    explicit TfrmEditType(Tdm& dm, QWidget* parent = nullptr);

    // The kind new entries get (ZLTYPE.TYPE).
    int FType = 0;

    void AddRecord() override;
    // Edits the entry `id` whose text is `text`.
    void EditEntry(int id, const QString& text);

    int savedCount() const { return saved_; }

protected:
    bool CheckInput() override;
    bool SaveNew() override;
    bool SaveEdit() override;
    bool enterPressed() override;

private:
    int id_ = 0;
    int saved_ = 0;
};
