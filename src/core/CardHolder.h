#pragma once

#include "core/HolderStatus.h"

#include <cstdint>
#include <string>

namespace kavindo {

// One card holder, as a value: the reader thread fills it from the card and
// hands a copy to the window's thread with the card event, the lookups complete
// that copy, and the completed copy comes back to be typed. Texts are UTF-8.
struct CardHolder {
    std::string Name;
    std::string OutID;      // external identifier: student or staff number
    std::string CustomerID; // internal customer number, decimal
    std::string CardNo;     // card number, decimal
    std::uint32_t Serial = 0; // the card's serial number as the reader found it
    std::string Identifier; // what is typed
    HolderStatus State = HolderStatus::PlaceCard;
    std::string DeptName;
    std::string PhotoName;
    std::string IDCardNo;
    std::string Barcode;
    std::string Remark;
    std::int32_t MedicalType = -1; // 0 public-funded medical care, 1 self-paid, -1 none
};

} // namespace kavindo
