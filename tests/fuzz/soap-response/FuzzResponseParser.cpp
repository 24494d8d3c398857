// libFuzzer target for the response parser: any bytes, in pieces of any size,
// must end in one of the parser's outcomes without a crash, leak or undefined
// behaviour. Built and run by scripts/fuzz.sh.
#include "sorvane/SoapRecords.h"
#include "sorvane/SoapResponseParser.h"

#include <cstddef>
#include <cstdint>

using namespace ProxySorvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    // The first byte chooses the piece size, so that element text split across
    // pieces is exercised as it is on the network.
    const std::size_t piece = 1 + data[0] % 64;
    ++data;
    --size;

    PROXY_BASE_CUSTOMERS_INFO info;
    PROXY_BASE_CUSTOMERS_PHOTO photo;
    std::int64_t status = 0;
    OptText name;
    const Operation operation{"GetCustPhotonByOutIDNew",
                              {},
                              {{"GetCustPhotonByOutIDNewResult", Fields(photo)},
                               {"cusInfo_info", Fields(info)},
                               {"GetCustStatusNewResult", &status},
                               {"GetDeptNameByOutIDNewResult", &name}},
                              "GetCustStatusNewResult"};
    SoapResponseParser parser(operation, "http://tempuri.org/");
    for (std::size_t i = 0; i < size; i += piece) {
        const std::size_t n = size - i < piece ? size - i : piece;
        if (!parser.feed(reinterpret_cast<const char*>(data) + i, n))
            break;
    }
    parser.finish();
    return 0;
}
