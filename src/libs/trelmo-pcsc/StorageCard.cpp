#include "StorageCard.h"

#include "SectorGeometry.h"

#include <algorithm>

namespace trelmo {

namespace {

constexpr std::uint16_t kDone = 0x9000;
constexpr std::uint16_t kVerificationFailed = 0x6300;
constexpr std::uint8_t kKeySlot = 0x00;
constexpr std::uint8_t kKeyTypeA = 0x60;
constexpr std::uint8_t kKeyTypeB = 0x61;
constexpr const char* kNoAnswer = "读卡失败：读卡器无应答";
constexpr const char* kGarbage = "读卡失败：读卡器应答无效";

// Historical bytes of a contactless storage card: the registered application
// provider's identifier, the card's standard and its name.
constexpr std::uint8_t kStorageCardRid[] = {0xA0, 0x00, 0x00, 0x03, 0x06};
constexpr std::uint16_t kClassic1K = 0x0001;
constexpr std::uint16_t kClassic4K = 0x0002;
constexpr std::uint16_t kClassicMini = 0x0026;

} // namespace

std::optional<std::vector<std::uint8_t>> StorageCard::exchange(const std::vector<std::uint8_t>& command,
                                                                std::string& error)
{
    std::optional<std::vector<std::uint8_t>> answer = m_reader.transmit(command);
    // A card taken away mid-command can leave the reader with no answer or
    // half of one; only a card still there makes it the reader's fault.
    if (!answer || answer->size() < 2) {
        error = m_reader.cardLeft() ? kCardRemoved : answer ? kGarbage : kNoAnswer;
        return std::nullopt;
    }
    m_lastStatus = static_cast<std::uint16_t>(answer->at(answer->size() - 2) << 8 | answer->back());
    answer->resize(answer->size() - 2);
    if (m_lastStatus != kDone) {
        error = kGarbage;
        return std::nullopt;
    }
    return answer;
}

bool StorageCard::readUid(std::vector<std::uint8_t>& uid, std::string& error)
{
    std::optional<std::vector<std::uint8_t>> answer = exchange({0xFF, 0xCA, 0x00, 0x00, 0x00}, error);
    if (!answer)
        return false;
    if (answer->size() < 4 || answer->size() > 10) {
        error = kGarbage;
        return false;
    }
    uid = std::move(*answer);
    return true;
}

bool StorageCard::authenticate(int sector, const SectorKey& key, std::string& error)
{
    constexpr std::uint8_t kHeader[] = {0xFF, 0x82, 0x00, kKeySlot, static_cast<std::uint8_t>(sizeof(SectorKey::bytes))};
    std::vector<std::uint8_t> load(std::size(kHeader) + key.bytes.size());
    std::copy(std::begin(kHeader), std::end(kHeader), load.begin());
    std::copy(key.bytes.begin(), key.bytes.end(), load.begin() + std::size(kHeader));
    const bool loaded = exchange(load, error).has_value();
    std::fill(load.begin(), load.end(), std::uint8_t{0});
    if (!loaded)
        return false;
    const std::vector<std::uint8_t> authenticate = {
        0xFF, 0x86, 0x00, 0x00, 0x05, 0x01, 0x00, static_cast<std::uint8_t>(FirstBlock(sector)),
        key.keyB ? kKeyTypeB : kKeyTypeA, kKeySlot};
    if (exchange(authenticate, error))
        return true;
    if (m_lastStatus == kVerificationFailed)
        error = "读卡失败：扇区" + std::to_string(sector) + "的密钥不符";
    return false;
}

bool StorageCard::readBlock(int block, std::vector<std::uint8_t>& data, std::string& error)
{
    std::optional<std::vector<std::uint8_t>> answer =
        exchange({0xFF, 0xB0, 0x00, static_cast<std::uint8_t>(block), kBlockSize}, error);
    if (!answer)
        return false;
    if (answer->size() != kBlockSize) {
        error = kGarbage;
        return false;
    }
    data = std::move(*answer);
    return true;
}

bool StorageCard::IsClassic(const std::vector<std::uint8_t>& atr)
{
    // 3B 8F 80 01 80 4F 0C, the provider, the standard, the card's name, four bytes 00, the check byte.
    if (atr.size() != 20 || atr[0] != 0x3B || atr[4] != 0x80 || atr[5] != 0x4F || atr[6] != 0x0C ||
        !std::equal(std::begin(kStorageCardRid), std::end(kStorageCardRid), atr.begin() + 7))
        return false;
    const std::uint16_t name = static_cast<std::uint16_t>(atr[13] << 8 | atr[14]);
    return name == kClassic1K || name == kClassic4K || name == kClassicMini;
}

} // namespace trelmo
