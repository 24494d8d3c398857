#include "reader/CustInfoRecord.h"

#include <cstring>

namespace kavindo {

void CustInfoRecord::reset()
{
    std::memset(&m_info, 0, sizeof m_info);
    std::memset(m_area, 0, sizeof m_area);
    // Offsets into the area of each text, in the order the library fills them.
    m_info.CardText = m_area + 0;
    m_info.Text80 = m_area + 21;
    m_info.Text84 = m_area + 28;
    m_info.Text88 = m_area + 91;
    m_info.Text92 = m_area + 98;
    m_info.Text96 = m_area + 119;
    m_info.Text108 = m_area + 128;
    m_info.Text124 = m_area + 144;
    m_info.Name = m_area + 149;
    m_info.OutID = m_area + 170;
    m_info.IDCardNo = m_area + 191;
    m_info.Barcode = m_area + 210;
    m_info.Text148 = m_area + 231;
    m_info.Text152 = m_area + 242;
    m_info.Text156 = m_area + 249;
    m_info.Text160 = m_area + 256;
    m_info.Text164 = m_area + 267;
    m_info.Text168 = m_area + 278;
    m_info.ErrorText = m_area + 289;
}

} // namespace kavindo
