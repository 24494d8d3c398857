#include "program/KeyOutputChoosing.h"

#include "platform/native/NativeDesktop.h"

namespace kavindo {

// The receiver outlives the thread, which is joined first: a post still
// queued at the end goes with the receiver.
KeyOutputChoosing::KeyOutputChoosing(std::string keyOutputSetting, Chosen chosen)
    : m_probe([this, setting = std::move(keyOutputSetting), chosen = std::move(chosen)] {
        const KeyOutputChoice choice = ChooseNativeKeyOutput(setting);
        QMetaObject::invokeMethod(&m_receiver, [chosen, choice] { chosen(choice); }, Qt::QueuedConnection);
    })
{
}

KeyOutputChoosing::~KeyOutputChoosing()
{
    m_probe.join();
}

} // namespace kavindo
