#pragma once

#include <cstdint>
#include <string>

namespace kavindo {

// The card holder being handled. The reader thread fills it for every new card;
// the lookups and the card-event handler complete it on the UI thread while the
// reader thread waits for the handler, so the two never write it at once.
// Texts are UTF-8.
struct CardHolder {
    std::string Name;
    std::string OutID;      // external identifier: student or staff number
    std::string CustomerID; // internal customer number, decimal
    std::string CardNo;     // card number, decimal
    std::string Identifier; // what is typed
    std::string StatusText;
    std::string DeptName;
    std::string PhotoName;
    std::string IDCardNo;
    std::string Barcode;
    std::string Remark;
    std::int32_t MedicalType = -1; // 0 public-funded medical care, 1 self-paid, -1 none
};

// The process-wide record.
extern CardHolder CurrentHolder;

} // namespace kavindo
