// libFuzzer target for the record the site's reader library fills, as the
// program reads it: any bytes as the record's numbers and its whole text area
// (terminators or not), read into the card holder and made into the identifier
// typed for each identifier type. Built and run by scripts/fuzz.sh.
#include "core/CardHolder.h"
#include "core/IdentifierFormat.h"
#include "reader/CustInfoRecord.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace kavindo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CustInfoRecord record;
    RWD_CUSTINFO& info = *record.get();
    // The numbers first, then the area from its first byte.
    const auto take = [&](std::int32_t& number) {
        const std::size_t n = size < sizeof number ? size : sizeof number;
        std::memcpy(&number, data, n);
        data += n;
        size -= n;
    };
    for (std::int32_t* number : {&info.CustomerID, &info.CardNo, &info.CardStatus, &info.MedicalType, &info.IdentFlag})
        take(*number);
    std::int32_t serial = 0;
    take(serial);
    std::memcpy(info.CardText, data, size < RWD_CUSTINFO_TEXT_AREA ? size : RWD_CUSTINFO_TEXT_AREA);

    CardHolder holder;
    holder.Name = record.text(&RWD_CUSTINFO::Name);
    holder.OutID = record.text(&RWD_CUSTINFO::OutID);
    holder.IDCardNo = record.text(&RWD_CUSTINFO::IDCardNo);
    holder.Barcode = record.text(&RWD_CUSTINFO::Barcode);
    holder.CustomerID = std::to_string(info.CustomerID);
    holder.CardNo = std::to_string(info.CardNo);
    holder.Serial = static_cast<std::uint32_t>(serial);
    (void)record.text(&RWD_CUSTINFO::ErrorText);
    (void)record.text(&RWD_CUSTINFO::CardText);
    for (std::int32_t idType = -1; idType <= 8; ++idType)
        for (const bool reversed : {false, true}) {
            std::string identifier = FormatIdentifier(idType, reversed, holder);
            CutDeputySuffix(identifier, true, holder.Name.substr(0, 2));
            (void)FillTypingBuffer(identifier);
        }
    return 0;
}
