// The simulated reader behind trelmo.h. The card on the reader lives in the
// state folder (SimState.h); this library keeps only whether the reader is open.
#include "trelmo.h"

#include "SimState.h"

#include <chrono>
#include <cstring>
#include <exception>
#include <mutex>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

// The reader thread and the deduction call the library from two threads.
std::mutex g_mutex;
bool g_open = false;

constexpr const char* kNoCard = "读卡失败：读卡器上没有卡";
constexpr const char* kNotOpen = "读卡器未打开";

void Log(const fs::path& dir, const std::string& line)
{
    trelmo::AppendCall(dir, line);
}

void Hang(const fs::path& dir, std::string_view call, std::int32_t ms)
{
    Log(dir, std::string(call) + " hangs");
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// A call named in the reader's faults blocks as a stuck device would; the
// call log tells when it has begun to. A purse write may instead hang once
// the card is written, as a device that dies before it answers.
trelmo::ReaderFaults FaultsFor(const fs::path& dir, std::string_view call)
{
    trelmo::ReaderFaults faults = trelmo::LoadFaults(dir);
    if (faults.hangMs > 0 && faults.hangCall == call && !faults.hangAfterWrite)
        Hang(dir, call, faults.hangMs);
    return faults;
}

bool IsOpen()
{
    std::lock_guard lock(g_mutex);
    return g_open;
}

// Copies text into a field of the given capacity (terminator included),
// cut at a UTF-8 character boundary.
void CopyText(char* field, std::size_t capacity, const std::string& text)
{
    if (!field || capacity == 0)
        return;
    std::size_t length = std::min(text.size(), capacity - 1);
    while (length > 0 && length < text.size() && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
        --length;
    std::memcpy(field, text.data(), length);
    field[length] = '\0';
}

// The result a written card's purse write reports: an error, once, when the
// reader's faults ask for it, as a reader whose answer is lost after the card
// took the write (the card maybe taken away meanwhile). Called under the
// state lock.
std::int32_t ReportedResult(const fs::path& dir, std::string_view call)
{
    trelmo::ReaderFaults faults = trelmo::LoadFaults(dir);
    if (faults.failAfterWrite != call)
        return 0;
    if (faults.cardTaken)
        trelmo::TakeCardAway(dir);
    faults.failAfterWrite.clear();
    faults.cardTaken = false;
    trelmo::SaveFaults(dir, faults);
    return 1;
}

// The purse write shared by both purses.
std::int32_t WritePurse(const char* call, int purse, std::int32_t amount, const char* cardText, std::int32_t* tac,
                        std::int32_t* tradeNo)
{
    const fs::path dir = trelmo::StateDirectory();
    const trelmo::ReaderFaults faults = FaultsFor(dir, call);
    std::int32_t result = 1;
    try {
        trelmo::StateLock lock(dir);
        std::optional<trelmo::SimCard> card = trelmo::LoadCard(dir);
        if (IsOpen() && card && amount >= 0 && cardText && card->cardtext == cardText) {
            std::int32_t& balance = purse == RWD_PURSE_ACCOUNT ? card->account : card->subsidy;
            std::int32_t& count = purse == RWD_PURSE_ACCOUNT ? card->accountCount : card->subsidyCount;
            if (balance >= amount) {
                balance -= amount;
                ++count;
                trelmo::SaveCard(dir, *card);
                if (tac)
                    *tac = static_cast<std::int32_t>((card->serial * 2654435761u) ^ static_cast<std::uint32_t>(count));
                if (tradeNo)
                    *tradeNo = trelmo::NextTradeNumber(dir);
                result = ReportedResult(dir, call);
            }
        }
    } catch (const std::exception&) {
        result = 2;
    }
    Log(dir, std::string(call) + ' ' + std::to_string(amount) + ' ' + std::to_string(result));
    if (faults.hangMs > 0 && faults.hangCall == call && faults.hangAfterWrite)
        Hang(dir, call, faults.hangMs);
    return result;
}

} // namespace

extern "C" {

TRELMO_EXTERN std::int32_t SetFirstRwd(std::int32_t firstRwd)
{
    Log(trelmo::StateDirectory(), "SetFirstRwd " + std::to_string(firstRwd));
    return 0;
}

TRELMO_EXTERN std::int32_t SetCompCardType(std::int32_t compType)
{
    Log(trelmo::StateDirectory(), "SetCompCardType " + std::to_string(compType));
    return 0;
}

TRELMO_EXTERN std::int32_t SetSysWorkMode(std::int32_t mode, RWD_SYSWORKMODE* workMode)
{
    std::string line = "SetSysWorkMode " + std::to_string(mode);
    if (workMode)
        line += ' ' + std::to_string(workMode->Addr0) + ' ' + std::to_string(workMode->Addr1) + ' ' +
                std::to_string(workMode->Addr2) + ' ' + std::to_string(workMode->CardMode) + ' ' +
                std::to_string(workMode->SysID);
    Log(trelmo::StateDirectory(), line);
    return workMode ? 0 : 1;
}

TRELMO_EXTERN std::int32_t RWD_Open(void)
{
    const fs::path dir = trelmo::StateDirectory();
    const bool present = !FaultsFor(dir, "RWD_Open").absent;
    {
        std::lock_guard lock(g_mutex);
        g_open = present;
    }
    const std::int32_t result = present ? 0 : -1;
    Log(dir, "RWD_Open " + std::to_string(result));
    return result;
}

TRELMO_EXTERN std::int32_t FindCard(std::uint32_t* serial)
{
    const fs::path dir = trelmo::StateDirectory();
    const trelmo::ReaderFaults faults = FaultsFor(dir, "FindCard");
    std::int32_t result = 0;
    if (IsOpen() && !faults.absent) {
        if (const std::optional<trelmo::SimCard> card = trelmo::LoadCard(dir); card && card->kind > 0) {
            if (serial)
                *serial = card->serial;
            result = card->kind;
        }
    }
    if (faults.logPolls)
        Log(dir, "FindCard " + std::to_string(result));
    return result;
}

TRELMO_EXTERN std::int32_t ReadAllCustomerInfo(RWD_CUSTINFO* info)
{
    const fs::path dir = trelmo::StateDirectory();
    const trelmo::ReaderFaults faults = FaultsFor(dir, "ReadAllCustomerInfo");
    std::int32_t result = 1;
    if (!info) {
        result = 2;
    } else if (!IsOpen()) {
        CopyText(info->ErrorText, RWD_ERRORTEXT_SIZE, kNotOpen);
    } else if (!faults.readError.empty()) {
        CopyText(info->ErrorText, RWD_ERRORTEXT_SIZE, faults.readError);
    } else if (const std::optional<trelmo::SimCard> card = trelmo::LoadCard(dir); !card || faults.absent) {
        CopyText(info->ErrorText, RWD_ERRORTEXT_SIZE, kNoCard);
    } else {
        info->IdentFlag = card->ident;
        info->CustomerID = card->customer;
        info->CardNo = card->card;
        info->CardStatus = card->status;
        info->MedicalType = card->medical;
        info->CardSeq = card->seq;
        info->Amount = card->amount;
        CopyText(info->CardText, RWD_CARDTEXT_SIZE, card->cardtext);
        CopyText(info->Name, RWD_NAME_SIZE, card->name);
        CopyText(info->OutID, RWD_OUTID_SIZE, card->outid);
        CopyText(info->IDCardNo, RWD_IDCARDNO_SIZE, card->idcard);
        CopyText(info->Barcode, RWD_BARCODE_SIZE, card->barcode);
        result = 0;
    }
    Log(dir, "ReadAllCustomerInfo " + std::to_string(result));
    return result;
}

TRELMO_EXTERN std::int32_t ReadEPinfo(std::int32_t purse, std::int32_t* balance, std::int32_t* count,
                                      std::int32_t* /*reserved*/, std::int32_t /*mode*/)
{
    const fs::path dir = trelmo::StateDirectory();
    FaultsFor(dir, "ReadEPinfo");
    std::int32_t result = 1;
    const std::optional<trelmo::SimCard> card = trelmo::LoadCard(dir);
    if (IsOpen() && card && (purse == RWD_PURSE_ACCOUNT || purse == RWD_PURSE_SUBSIDY)) {
        const bool account = purse == RWD_PURSE_ACCOUNT;
        if (balance)
            *balance = account ? card->account : card->subsidy;
        if (count)
            *count = account ? card->accountCount : card->subsidyCount;
        result = 0;
    }
    Log(dir, "ReadEPinfo " + std::to_string(purse) + ' ' + std::to_string(result));
    return result;
}

TRELMO_EXTERN std::int32_t GetSamTermId(std::uint8_t* samNumber)
{
    const fs::path dir = trelmo::StateDirectory();
    FaultsFor(dir, "GetSamTermId");
    std::int32_t result = 1;
    if (IsOpen() && samNumber) {
        static constexpr std::uint8_t kSam[8] = {0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01};
        std::memcpy(samNumber, kSam, sizeof kSam);
        result = 0;
    }
    Log(dir, "GetSamTermId " + std::to_string(result));
    return result;
}

TRELMO_EXTERN std::int32_t WriteAccountInfo(std::int32_t amount, const char* cardText, const char* /*time*/,
                                            std::int32_t* tac, std::int32_t* samTradeNo, std::int32_t /*mode*/)
{
    return WritePurse("WriteAccountInfo", RWD_PURSE_ACCOUNT, amount, cardText, tac, samTradeNo);
}

TRELMO_EXTERN std::int32_t WriteSubsidyInfo(std::int32_t amount, const char* cardText, const char* /*time*/,
                                            std::int32_t* tac, std::int32_t* samTradeNo, std::int32_t /*mode*/)
{
    return WritePurse("WriteSubsidyInfo", RWD_PURSE_SUBSIDY, amount, cardText, tac, samTradeNo);
}

TRELMO_EXTERN std::int32_t RWD_Beep(std::int32_t duration)
{
    Log(trelmo::StateDirectory(), "RWD_Beep " + std::to_string(duration));
    return 0;
}

TRELMO_EXTERN std::int32_t RWD_Close(void)
{
    {
        std::lock_guard lock(g_mutex);
        g_open = false;
    }
    Log(trelmo::StateDirectory(), "RWD_Close");
    return 0;
}

} // extern "C"
