#pragma once

#include "trelmo.h"

namespace kavindo {

// RWD_CUSTINFO with the text area its texts point into, as the reader library
// expects it: both zeroed, every text field pointing at its place in the area.
class CustInfoRecord {
public:
    CustInfoRecord() { reset(); }
    CustInfoRecord(const CustInfoRecord&) = delete;
    CustInfoRecord& operator=(const CustInfoRecord&) = delete;

    // Zeroes the record and the area and points the texts into the area again.
    void reset();

    RWD_CUSTINFO* get() { return &m_info; }
    const RWD_CUSTINFO& info() const { return m_info; }

private:
    RWD_CUSTINFO m_info;
    char m_area[RWD_CUSTINFO_TEXT_AREA];
};

} // namespace kavindo
