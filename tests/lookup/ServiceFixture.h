#pragma once

#include "LoopbackHttpServer.h"
#include "support/TestEnvironment.h"

#include "core/Settings.h"
#include "core/CardHolder.h"
#include "lookup/WebServiceLibrary.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>

namespace kavindo::test {

// The real client library against a loopback card centre whose answer to each
// operation the test sets, in a working folder of its own with "Photos".
class ServiceFixture : public testing::Test {
protected:
    ServiceFixture()
    {
        std::filesystem::create_directory(m_dir / "Photos");
        m_settings.SorvaneUrl = m_server.url();
        m_settings.AppID = 42;
        m_holder.OutID = "20230001";
        m_holder.CardNo = "12345";
        m_holder.DeptName = "from the card";
        m_holder.Barcode = "stale";
    }

    void answer(const std::string& operation, const std::string& children)
    {
        std::lock_guard lock(m_mutex);
        m_answers[operation] = HttpResponse(200, "OK", SoapResponse(operation, children));
    }
    void answerStatus(const std::string& status)
    {
        answer("GetCustStatusNew", "<GetCustStatusNewResult>" + status + "</GetCustStatusNewResult>");
    }
    // The operations asked for, in order.
    std::vector<std::string> operations() const
    {
        std::vector<std::string> names;
        for (const auto& request : m_server.requests()) {
            std::string action = request.header("SOAPAction");
            names.push_back(action.substr(action.rfind('/') + 1, action.size() - action.rfind('/') - 2));
        }
        return names;
    }

    TempDir m_dir;
    ScopedCurrentDir m_cwd{m_dir.path()};
    std::mutex m_mutex;
    std::map<std::string, std::string> m_answers;
    LoopbackHttpServer m_server{[this](const LoopbackHttpServer::Request& request) -> std::optional<std::string> {
        std::lock_guard lock(m_mutex);
        const std::string action = request.header("SOAPAction");
        for (const auto& [operation, response] : m_answers)
            if (action == "\"http://tempuri.org/" + operation + "\"")
                return response;
        return HttpResponse(500, "Internal Server Error", SoapFault("no answer set"));
    }};
    WebServiceLibrary m_sorvane{SORVANE_LIBRARY_PATH};
    Settings m_settings;
    CardHolder m_holder;
    std::atomic<std::int32_t> m_outputAllowed{1};
};

} // namespace kavindo::test
