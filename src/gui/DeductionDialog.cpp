#include "gui/DeductionDialog.h"

#include "core/Settings.h"
#include "deduction/AmountText.h"
#include "deduction/DeductionTexts.h"
#include "core/CardEventSink.h"
#include "trelmo.h"
#include "gui/Utf8Text.h"

#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace kavindo {

namespace {

constexpr double kPixelsPerDialogUnit = 1.5;
constexpr std::int32_t kBuzzer = 300;
constexpr int kMaxAmountCharacters = 254;

QRect DialogUnits(int x, int y, int width, int height)
{
    const auto px = [](int du) { return static_cast<int>(std::lround(du * kPixelsPerDialogUnit)); };
    return QRect(px(x), px(y), px(width), px(height));
}

template <typename Widget>
Widget* Place(Widget* widget, const QRect& rect)
{
    widget->setGeometry(rect);
    return widget;
}

QLineEdit* ReadOnlyField(QWidget* parent, const QRect& rect)
{
    auto* field = Place(new QLineEdit(parent), rect);
    field->setEnabled(false);
    return field;
}

} // namespace

DeductionDialog::DeductionDialog(CardEventSink& mainWindow, DeductionJournal& journal, RecordForwarding& records,
                                 const Settings& settings,
                                 const ButtonBindings& bindings, std::shared_ptr<const std::atomic<bool>> readerOpened,
                                 QWidget* parent, MessageBoxFunction messageBox)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint)
    , m_mainWindow(mainWindow)
    , m_settings(settings)
    , m_bindings(bindings)
    , m_readerOpened(std::move(readerOpened))
    , m_messageBox(std::move(messageBox))
    , m_deduction(*this, journal, records, settings)
{
    setWindowTitle(QStringLiteral("自动扣款"));
    setModal(false);
    setFixedSize(DialogUnits(0, 0, 234, 121).size());
    createControls();
    connect(m_readButton, &QPushButton::clicked, this, &DeductionDialog::OnReadCard);
    connect(m_deductButton, &QPushButton::clicked, this, &DeductionDialog::OnDeduct);
    connect(m_closeButton, &QPushButton::clicked, this, &DeductionDialog::reject);
}

void DeductionDialog::createControls()
{
    // The frames first, so that the fields lie above them.
    Place(new QGroupBox(this), DialogUnits(7, 3, 221, 49));
    Place(new QGroupBox(this), DialogUnits(7, 52, 221, 26));
    Place(new QLabel(QStringLiteral("扣款金额："), this), DialogUnits(13, 17, 41, 8));
    m_amount = Place(new QLineEdit(this), DialogUnits(60, 15, 53, 12));
    m_amount->setMaxLength(kMaxAmountCharacters);
    Place(new QLabel(QStringLiteral("卡余额："), this), DialogUnits(137, 17, 33, 8));
    m_balance = ReadOnlyField(this, DialogUnits(170, 15, 53, 12));
    Place(new QLabel(QStringLiteral("姓名："), this), DialogUnits(29, 33, 25, 8));
    m_name = ReadOnlyField(this, DialogUnits(60, 31, 53, 12));
    Place(new QLabel(QStringLiteral("号码："), this), DialogUnits(145, 33, 25, 8));
    m_number = ReadOnlyField(this, DialogUnits(170, 31, 53, 12));
    m_readButton = Place(new QPushButton(QStringLiteral("读卡(&R)"), this), DialogUnits(58, 60, 45, 14));
    m_deductButton = Place(new QPushButton(QStringLiteral("扣款(&O)"), this), DialogUnits(113, 60, 45, 14));
    m_closeButton = Place(new QPushButton(QStringLiteral("关闭(&C)"), this), DialogUnits(165, 60, 45, 14));
    auto* note = Place(new QLabel(QStringLiteral("扣款金额可以更改，如果为0或者为空或者非有效数字，系统认为是取消。"), this),
                       DialogUnits(18, 91, 199, 18));
    note->setWordWrap(true);
    m_waiting = Place(new QLabel(this), DialogUnits(13, 80, 210, 9));
    m_waiting->setStyleSheet(QStringLiteral("color: #c00000"));
    m_waiting->hide();
    // Enter in the amount box must not press a button by itself: the operator
    // reads the card and confirms with the buttons.
    for (QPushButton* button : {m_readButton, m_deductButton, m_closeButton})
        button->setAutoDefault(false);
}

void DeductionDialog::ShowMessageBox(QWidget* parent, std::string_view text, MessageIcon icon)
{
    const QMessageBox::Icon boxIcon = icon == MessageIcon::Warning ? QMessageBox::Warning
                                      : icon == MessageIcon::Error ? QMessageBox::Critical
                                                                   : QMessageBox::Information;
    QMessageBox box(boxIcon, QStringLiteral("Kavindo"), Utf8Text(text), QMessageBox::Ok, parent);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.exec();
}

bool DeductionDialog::event(QEvent* event)
{
    if (event->type() == HookNotifyEvent::eventType()) {
        onHookNotification(static_cast<HookNotifyEvent*>(event)->notification());
        return true;
    }
    return QDialog::event(event);
}

void DeductionDialog::showEvent(QShowEvent* event)
{
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    QDialog::showEvent(event);
}

void DeductionDialog::onHookNotification(const HookNotification& notification)
{
    if (!m_settings.UseHook)
        return;
    const auto binding = std::find_if(m_bindings.begin(), m_bindings.end(), [&](const ButtonBinding& b) {
        return b.bindingNumber == notification.bindingNumber;
    });
    if (binding == m_bindings.end() || binding->amountId == 0)
        return;
    if (!AutoDeductOn) {
        hideAndRelease();
        return;
    }
    m_mainWindow.post(CardEvent::CARD_EVT_HOLD, {});
    HookedWindow = notification.window;
    m_deduction.clearShownCard();
    showValues();
    if (notification.amountText)
        m_amount->setText(QString::fromStdString(*notification.amountText).left(kMaxAmountCharacters));
    m_mainWindow.send(CardEvent::CARD_EVT_HOLD, {});
    takeControls();
    show();
    raise();
    activateWindow();
}

void DeductionDialog::OnReadCard()
{
    if (!*m_readerOpened) {
        showMessage(kMsgReaderNotOpen, MessageIcon::Warning);
        return;
    }
    if (m_deduction.ReadCard() == 1)
        RWD_Beep(kBuzzer);
}

void DeductionDialog::OnDeduct()
{
    takeControls();
    if (!m_deduction.NormalCardRead) {
        showMessage(kMsgCardStateWrong, MessageIcon::Warning);
        return;
    }
    if (!IsValidAmount(m_deduction.AmountText)) {
        showMessage(kMsgBadAmount, MessageIcon::Error);
        return;
    }
    if (m_deduction.Deduct() == 1)
        hideAndRelease();
}

void DeductionDialog::reject()
{
    hideAndRelease();
}

void DeductionDialog::hideAndRelease()
{
    hide();
    m_mainWindow.send(CardEvent::CARD_EVT_RELEASE, {});
}

void DeductionDialog::takeControls()
{
    m_deduction.AmountText = m_amount->text().toStdString();
}

// The amount box is left alone: it is the operator's, and a read of the card
// must not undo a correction typed before it.
void DeductionDialog::showValues()
{
    m_balance->setText(Utf8Text(m_deduction.BalanceText));
    m_name->setText(Utf8Text(m_deduction.HolderNameText));
    m_number->setText(Utf8Text(m_deduction.HolderNumberText));
}

void DeductionDialog::showAmount()
{
    m_amount->setText(Utf8Text(m_deduction.AmountText));
}

void DeductionDialog::deductionFinished()
{
    hideAndRelease();
}

void DeductionDialog::showWaitingRecords(const QString& text)
{
    m_waiting->setText(text);
    m_waiting->setVisible(!text.isEmpty());
}

QString DeductionDialog::waitingRecordsText() const
{
    return m_waiting->isHidden() ? QString() : m_waiting->text();
}

void DeductionDialog::showMessage(std::string_view text, MessageIcon icon)
{
    m_messageBox(this, text, icon);
}

} // namespace kavindo
