#pragma once

#include "LoopbackHttpServer.h"

#include "sorvane/Sorvane.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace kavindo::test {

// A loopback server whose next answers the test chooses.
class ExportFixture : public testing::Test {
protected:
    void answer(std::optional<std::string> response) { m_response = std::move(response); }
    void answerOk(const std::string& operation, const std::string& children)
    {
        answer(HttpResponse(200, "OK", SoapResponse(operation, children)));
    }
    std::string url() const { return m_server.url(); }
    LoopbackHttpServer::Request onlyRequest() const
    {
        const auto requests = m_server.requests();
        EXPECT_EQ(requests.size(), 1u);
        return requests.empty() ? LoopbackHttpServer::Request{} : requests.back();
    }

    std::optional<std::string> m_response = HttpResponse(404, "Not Found", "");
    LoopbackHttpServer m_server{[this](const LoopbackHttpServer::Request&) { return m_response; }};
};

} // namespace kavindo::test
