#pragma once

#include "deduction/DeductionView.h"
#include "app/HookNotification.h"
#include "deduction/PurseDeduction.h"
#include "core/ButtonBinding.h"

#include <QDialog>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kavindo {

class CardEventSink;
class DeductionJournal;
class RecordForwarding;
struct Settings;

// The auto-deduction dialog "自动扣款": hidden for the whole run, it pops up
// above every window when the charging-software monitor reports a press of a
// bound button, with the amount copied from the other program. While it is up
// the reader thread is held off the reader, as the dialog uses the reader itself.
class DeductionDialog : public QDialog, private DeductionView {
    Q_OBJECT
public:
    // Shows one message box and returns when the operator has closed it.
    using MessageBoxFunction = std::function<void(QWidget* parent, std::string_view text, MessageIcon icon)>;

    // mainWindow receives CARD_EVT_HOLD and CARD_EVT_RELEASE; journal,
    // records, settings and bindings are the main window's and outlive the
    // dialog. readerOpened: a reader thread has opened the reader.
    DeductionDialog(CardEventSink& mainWindow, DeductionJournal& journal, RecordForwarding& records,
                    const Settings& settings,
                    const ButtonBindings& bindings, std::shared_ptr<const std::atomic<bool>> readerOpened,
                    QWidget* parent = nullptr, MessageBoxFunction messageBox = ShowMessageBox);

    // The platform's message box with the icon.
    static void ShowMessageBox(QWidget* parent, std::string_view text, MessageIcon icon);

    // Automatic deduction is switched on (the main window's command "自动扣款").
    bool AutoDeductOn = false;
    // The other program's window reported with the last bound button press.
    std::uint64_t HookedWindow = 0;

    PurseDeduction& deduction() { return m_deduction; }

    // "待入库记录：N" while records wait for the database; empty hides it.
    void showWaitingRecords(const QString& text);
    QString waitingRecordsText() const;
    QLineEdit* amountBox() const { return m_amount; }

public slots:
    void OnReadCard();
    void OnDeduct();
    // The close button and Escape: hidden, not destroyed.
    void reject() override;

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void createControls();
    void onHookNotification(const HookNotification& notification);
    void hideAndRelease();
    void takeControls();
    void showValues() override;
    void showAmount() override;
    void deductionFinished() override;
    void showMessage(std::string_view text, MessageIcon icon) override;

    CardEventSink& m_mainWindow;
    const Settings& m_settings;
    const ButtonBindings& m_bindings;
    std::shared_ptr<const std::atomic<bool>> m_readerOpened;
    MessageBoxFunction m_messageBox;
    PurseDeduction m_deduction;
    QLineEdit* m_amount = nullptr;
    QLineEdit* m_balance = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_number = nullptr;
    QLabel* m_waiting = nullptr;
    QPushButton* m_readButton = nullptr;
    QPushButton* m_deductButton = nullptr;
    QPushButton* m_closeButton = nullptr;
};

} // namespace kavindo
