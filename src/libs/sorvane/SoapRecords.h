#pragma once

#include "sorvane/SoapField.h"

namespace ProxySorvane {

// Further customer information: the request of getOtherCusomterInfoNew carries
// a whole record and the response sends it back filled.
struct PROXY_BASE_CUSTOMERS_INFO {
    OptText OUTID, DUTY, ADDRESS, EMAIL, POLITICSIDENTITY, TELEPHONE, POSTALCODE, BARCODE;
    std::int32_t BUILDNO = 0;
    std::int32_t ROOMNO = 0;
    OptText BKXLZSBH, SSXLZSBH, XSXWZSBH, SSXWZSBH;
    double CUSTSF = 0, CUSTSFDETAIL = 0, ISBOOK = 0, ISBODY = 0, ISBED = 0;
    DateText BOOKDT, BODYDT, BEDDT, BIRTHDAY;
    OptText MEDICALNO, ASPWD;
    DateText ASNOUSEDATE;
    double VER = 0;
    OptText PRINTSEQUENCESTRING;
    std::int32_t CardBlock = 0;
    OptText OutCustDept, Company, FullSpell, FirstDpCode, FirstDpName;
};

// A department with its four levels.
struct PROXY_BASE_CUSTDEPT {
    OptText DPCODE1, DPNAME1, DPCODE2, DPNAME2, DPCODE3, DPNAME3, DPCODE4, DPNAME4;
    double BATNUM = 0;
    std::int32_t SERVERID = 0;
    DateText NOUSEDATE;
    std::int32_t SORTID = 0;
    double VER = 0;
    OptText DPCODE, FULLNAME, DPNAME;
    double ID = 0, PID = 0;
};

struct PROXY_BASE_CUSTOMERS_PHOTO {
    OptText OUTID;
    double PHOTOID = 0;
    OptBytes PHOTO; // the photo file's bytes
};

// The elements of each record in wire order, pointing into the given record.
Record Fields(PROXY_BASE_CUSTOMERS_INFO& r);
Record Fields(PROXY_BASE_CUSTDEPT& r);
Record Fields(PROXY_BASE_CUSTOMERS_PHOTO& r);

} // namespace ProxySorvane
