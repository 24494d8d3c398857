#pragma once

// The deduction dialog with the monitor library's hook on it, as the main
// window opens it when a charging program is watched.
#include "gui/DeductionDialog.h"
#include "app/MonitorLibrary.h"
#include "deduction/DeductionFixture.h"
#include "support/RecordingCardEventSink.h"

#include <atomic>
#include <memory>

namespace kavindo::test {

class HookedDialogFixture : public DeductionTest {
protected:
    // The dialog, deducting as soon as the program reports an amount;
    // messageBox receives what it would show in a message box.
    void openDialog(DeductionDialog::MessageBoxFunction messageBox)
    {
        m_settings.UseHook = true;
        m_dialog = std::make_unique<DeductionDialog>(m_events, *m_journal, *m_forwarder, m_settings, m_bindings,
                                                     m_readerOpened, nullptr, std::move(messageBox));
        m_dialog->AutoDeductOn = true;
        ASSERT_TRUE(m_monitor.loaded()) << m_monitor.loadError();
    }

    void startHook() { ASSERT_TRUE(m_monitor.StartHook(m_dialog.get())); }

    void TearDown() override
    {
        m_monitor.StopHook();
        m_dialog.reset();
        DeductionTest::TearDown();
    }

    ButtonBindings m_bindings{};
    RecordingCardEventSink m_events;
    std::shared_ptr<std::atomic<bool>> m_readerOpened = std::make_shared<std::atomic<bool>>(true);
    std::unique_ptr<DeductionDialog> m_dialog;
    MonitorLibrary m_monitor{TARVIK_LIBRARY_PATH};
};

} // namespace kavindo::test
