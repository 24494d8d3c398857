#include "ReaderSession.h"

#include "CardRecord.h"
#include "HexBytes.h"
#include "StorageCard.h"

namespace trelmo {

namespace {

constexpr std::int32_t kCardKind = 1;
constexpr int kIdentifyAttempts = 3;
constexpr const char* kNotOpen = "读卡器未打开";
constexpr const char* kNoCard = "读卡失败：读卡器上没有卡";
// Left in ErrorText of a record read: the deduction's purse calls will fail,
// and this is the reason it shows for them.
constexpr const char* kPursesNotOffered = "PC/SC 读卡器不支持钱包操作";

} // namespace

std::uint32_t SerialOfUid(const std::vector<std::uint8_t>& uid)
{
    std::uint32_t serial = 0;
    for (std::size_t i = uid.size() >= 4 ? uid.size() - 4 : 0; i < uid.size(); ++i)
        serial = serial << 8 | uid[i];
    return serial;
}

std::int32_t ReaderSession::open()
{
    m_profile = LoadCardProfile(SettingsFolder());
    m_card.reset();
    m_openError.clear();
    m_open = m_reader.open({m_profile.readerName, m_firstReader}, m_openError);
    return m_open ? 0 : -1;
}

void ReaderSession::close()
{
    m_reader.close();
    m_card.reset();
    m_open = false;
}

std::int32_t ReaderSession::findCard(std::uint32_t& serial)
{
    if (!m_open)
        return 0;
    switch (m_reader.poll()) {
    case Presence::ReaderGone:
        m_card.reset();
        return -1;
    case Presence::Empty:
        m_card.reset();
        return 0;
    case Presence::NewCard:
        m_card.reset();
        m_identifyAttempts = 0;
        identify();
        break;
    case Presence::SameCard:
        // A card whose UID did not come at once (not yet settled on the
        // reader) is asked a few times more, not on every poll.
        if (!m_card && m_identifyAttempts < kIdentifyAttempts)
            identify();
        break;
    }
    if (!m_card)
        return 0;
    serial = m_card->serial;
    return kCardKind;
}

void ReaderSession::identify()
{
    ++m_identifyAttempts;
    std::string error;
    std::vector<std::uint8_t> uid;
    StorageCard card(m_reader);
    if (m_reader.connectCard(error) && card.readUid(uid, error))
        m_card = FoundCard{SerialOfUid(uid), uid};
}

std::int32_t ReaderSession::readHolder(RWD_CUSTINFO& info)
{
    std::string error;
    if (!m_open)
        error = kNotOpen;
    else if (!m_card)
        error = kNoCard;
    else if (!m_profile.error.empty())
        error = m_profile.error;
    else if (!m_profile.uidOnly)
        error = readClassic(info);
    if (error.empty() && m_profile.uidOnly) {
        const std::int32_t number = static_cast<std::int32_t>(m_card->serial & 0x7FFFFFFFu);
        if (number == 0)
            error = "读卡失败：卡号 " + HexText(m_card->uid.data(), m_card->uid.size()) + " 不能作为卡号使用";
        info.CustomerID = number;
        info.CardNo = number;
        info.CardStatus = RWD_CARD_STATUS_NORMAL;
        info.MedicalType = kNoMedicalType;
    }
    if (error.empty()) {
        CopyText(info.ErrorText, RWD_ERRORTEXT_SIZE, kPursesNotOffered);
        return 0;
    }
    CopyText(info.ErrorText, RWD_ERRORTEXT_SIZE, error);
    return 1;
}

std::string ReaderSession::readClassic(RWD_CUSTINFO& info)
{
    if (!StorageCard::IsClassic(m_reader.atr()))
        return "读卡失败：不是 MIFARE Classic 卡，卡片档案只认此类卡";
    CardBlocks blocks;
    if (std::string error = readBlocks(blocks); !error.empty())
        return error;
    return FillRecord(m_profile, blocks, info);
}

// Each sector is authenticated once and only the blocks the fields lie in are
// read; the UID is asked again at the end, so that a card exchanged during the
// read never lends its record to the card found.
std::string ReaderSession::readBlocks(CardBlocks& blocks)
{
    StorageCard card(m_reader);
    std::string error;
    for (const auto& [sector, numbers] : FieldBlocks(m_profile)) {
        if (!card.authenticate(sector, m_profile.keys.at(sector), error))
            return error;
        for (const int block : numbers) {
            if (!card.readBlock(block, blocks[block], error))
                return error;
        }
    }
    std::vector<std::uint8_t> uid;
    if (!card.readUid(uid, error))
        return error;
    if (uid != m_card->uid)
        return kCardRemoved;
    return {};
}

std::int32_t ReaderSession::beep()
{
    if (!m_open || m_profile.beep.empty() || !m_card)
        return 1;
    const std::optional<std::vector<std::uint8_t>> answer = m_reader.transmit(m_profile.beep);
    const bool done = answer && answer->size() >= 2 && (*answer)[answer->size() - 2] == 0x90 && answer->back() == 0x00;
    return done ? 0 : 1;
}

std::string ReaderSession::describe() const
{
    std::string text = "PC/SC, readers seen:";
    const std::vector<std::string> readers = PcscReader::SeenReaders();
    for (const std::string& reader : readers)
        text += " \"" + reader + "\"";
    if (readers.empty())
        text += " none";
    text += m_open ? ", in use \"" + m_reader.name() + "\"" : ", none in use (" + m_openError + ")";
    text += ", card profile ";
    if (m_profile.file.empty())
        text += "none (serial only)";
    else
        text += m_profile.file.string() + (m_profile.uidOnly ? " (serial only)" : " (MIFARE Classic record)");
    if (!m_profile.error.empty())
        text += ": " + m_profile.error;
    return text;
}

} // namespace trelmo
