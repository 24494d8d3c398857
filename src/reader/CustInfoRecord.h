#pragma once

#include "trelmo.h"

#include <string>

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

    // A text of the record as the library left it at its place in the area,
    // never longer than its capacity: a library that leaves out a terminator
    // must not have the next text, or what lies past the area, read as its own.
    std::string text(char* RWD_CUSTINFO::*field) const;

private:
    RWD_CUSTINFO m_info;
    char m_area[RWD_CUSTINFO_TEXT_AREA];
};

} // namespace kavindo
