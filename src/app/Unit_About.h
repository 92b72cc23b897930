#pragma once

#include "common/UnitBase.h"

class QPushButton;

// "关于...": the program's title and version.
class TfrmAbout : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmAbout(QWidget* parent = nullptr);

    QPushButton* btnOK = nullptr;
    QPushButton* btnX = nullptr;
};
