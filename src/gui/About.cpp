#include "gui/About.h"

#include "gui/MainBitmap.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kavindo {

About::About(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Kavindo程序:"));

    auto* picture = new QLabel(this);
    picture->setPixmap(MainBitmap(48));

    auto* product = new QLabel(QStringLiteral("Kavindo 一卡通识别输出程序\n版本 2.0"), this);
    product->setAlignment(Qt::AlignCenter);
    auto* details = new QLabel(QStringLiteral("读卡后验证持卡人身份，\n并把识别编号输入到当前应用程序。"), this);
    details->setAlignment(Qt::AlignCenter);

    auto* close = new QPushButton(QStringLiteral("关 闭"), this);
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto* texts = new QVBoxLayout;
    texts->addWidget(product);
    texts->addWidget(details);
    auto* top = new QHBoxLayout;
    top->addWidget(picture, 0, Qt::AlignTop);
    top->addLayout(texts);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(close, 0, Qt::AlignCenter);
}

} // namespace kavindo
