#include "LoopbackHttpServer.h"

#include "sorvane/ServiceProxy.h"

#include <gtest/gtest.h>

using namespace ProxySorvane;
using namespace kavindo::test;

namespace {

TEST(ServiceProxy, MissingResultPlaceIsRefusedBeforeAnythingIsSent)
{
    LoopbackHttpServer server([](const LoopbackHttpServer::Request&) { return HttpResponse(404, "Not Found", ""); });
    ServiceProxy client;
    ASSERT_TRUE(client.SetUrl(server.url().c_str()));
    EXPECT_EQ(client.GetCustStatusNew("1", 1, 0, nullptr), SoapStatus::InvalidPointer);
    EXPECT_EQ(client.GetDeptNameByOutIDNew("1", 0, nullptr), SoapStatus::InvalidPointer);
    EXPECT_EQ(client.getOtherCusomterInfoNew(nullptr, 0), SoapStatus::InvalidPointer);
    EXPECT_EQ(client.GetByDeptCodeNew("1", 0, nullptr), SoapStatus::InvalidPointer);
    EXPECT_EQ(client.GetCustPhotonByOutIDNew("1", 0, nullptr), SoapStatus::InvalidPointer);
    EXPECT_EQ(server.connections(), 0);
}

TEST(ServiceProxy, FailuresLeaveTheResultPlaceAsItWas)
{
    const std::pair<std::string, SoapStatus> answers[] = {
        {"HTTP/1.1 202 Accepted\r\nContent-Length: 0\r\n\r\n", SoapStatus::NoResponseBody},
        {HttpResponse(200, "OK", "<soap:Envelope"), SoapStatus::NotWellFormed},
        {HttpResponse(500, "Internal Server Error", SoapFault("x")), SoapStatus::GenericFailure},
        {HttpResponse(200, "OK", SoapResponse("GetDeptNameByOutIDNew", "")), SoapStatus::Ok},
    };
    for (const auto& [response, expected] : answers) {
        LoopbackHttpServer server([&](const LoopbackHttpServer::Request&) { return response; });
        ServiceProxy client;
        ASSERT_TRUE(client.SetUrl(server.url().c_str()));
        OptText name = "kept";
        EXPECT_EQ(client.GetDeptNameByOutIDNew("1", 0, &name), expected);
        // Only a whole exchange replaces the value, here with the absent one it sent.
        EXPECT_EQ(name, expected == SoapStatus::Ok ? OptText() : OptText("kept"));
    }
}

} // namespace
