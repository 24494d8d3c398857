#pragma once

#include <QDialog>

namespace kavindo {

// The about box of the command menu.
class About : public QDialog {
    Q_OBJECT
public:
    explicit About(QWidget* parent = nullptr);
};

} // namespace kavindo
