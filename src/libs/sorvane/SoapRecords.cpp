#include "sorvane/SoapRecords.h"

namespace ProxySorvane {

Record Fields(PROXY_BASE_CUSTOMERS_INFO& r)
{
    return {{
        {"OUTID", &r.OUTID},
        {"DUTY", &r.DUTY},
        {"ADDRESS", &r.ADDRESS},
        {"EMAIL", &r.EMAIL},
        {"POLITICSIDENTITY", &r.POLITICSIDENTITY},
        {"TELEPHONE", &r.TELEPHONE},
        {"POSTALCODE", &r.POSTALCODE},
        {"BARCODE", &r.BARCODE},
        {"BUILDNO", &r.BUILDNO},
        {"ROOMNO", &r.ROOMNO},
        {"BKXLZSBH", &r.BKXLZSBH},
        {"SSXLZSBH", &r.SSXLZSBH},
        {"XSXWZSBH", &r.XSXWZSBH},
        {"SSXWZSBH", &r.SSXWZSBH},
        {"CUSTSF", &r.CUSTSF},
        {"CUSTSFDETAIL", &r.CUSTSFDETAIL},
        {"ISBOOK", &r.ISBOOK},
        {"ISBODY", &r.ISBODY},
        {"ISBED", &r.ISBED},
        {"BOOKDT", &r.BOOKDT},
        {"BODYDT", &r.BODYDT},
        {"BEDDT", &r.BEDDT},
        {"BIRTHDAY", &r.BIRTHDAY},
        {"MEDICALNO", &r.MEDICALNO},
        {"ASPWD", &r.ASPWD},
        {"ASNOUSEDATE", &r.ASNOUSEDATE},
        {"VER", &r.VER},
        {"PRINTSEQUENCESTRING", &r.PRINTSEQUENCESTRING},
        {"CardBlock", &r.CardBlock},
        {"OutCustDept", &r.OutCustDept},
        {"Company", &r.Company},
        {"FullSpell", &r.FullSpell},
        {"FirstDpCode", &r.FirstDpCode},
        {"FirstDpName", &r.FirstDpName},
    }};
}

Record Fields(PROXY_BASE_CUSTDEPT& r)
{
    return {{
        {"DPCODE1", &r.DPCODE1},
        {"DPNAME1", &r.DPNAME1},
        {"DPCODE2", &r.DPCODE2},
        {"DPNAME2", &r.DPNAME2},
        {"DPCODE3", &r.DPCODE3},
        {"DPNAME3", &r.DPNAME3},
        {"DPCODE4", &r.DPCODE4},
        {"DPNAME4", &r.DPNAME4},
        {"BATNUM", &r.BATNUM},
        {"SERVERID", &r.SERVERID},
        {"NOUSEDATE", &r.NOUSEDATE},
        {"SORTID", &r.SORTID},
        {"VER", &r.VER},
        {"DPCODE", &r.DPCODE},
        {"FULLNAME", &r.FULLNAME},
        {"DPNAME", &r.DPNAME},
        {"ID", &r.ID},
        {"PID", &r.PID},
    }};
}

Record Fields(PROXY_BASE_CUSTOMERS_PHOTO& r)
{
    return {{
        {"OUTID", &r.OUTID},
        {"PHOTOID", &r.PHOTOID},
        {"PHOTO", &r.PHOTO},
    }};
}

} // namespace ProxySorvane
