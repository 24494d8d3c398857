#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace kavindo::test {

// A small HTTP server on 127.0.0.1 for what a real SOAP service rarely does:
// faults, odd statuses, chunked or malformed bodies, silence, a trickle. It
// records every request and answers each with the raw bytes its handler
// returns; a handler that returns nothing keeps the connection open without a
// word until the client gives up. Each connection is served by a thread of its
// own, so that one held open does not hold up the next.
class LoopbackHttpServer {
public:
    struct Request {
        std::string head; // request line and header lines, CR LF each, without the empty line
        std::string body;
        std::string header(const std::string& name) const; // value of the first line of that name
    };
    using Handler = std::function<std::optional<std::string>(const Request&)>;

    explicit LoopbackHttpServer(Handler handler);
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    int port() const { return m_port; }
    std::string url(const std::string& path = "/Sorvane.asmx") const;
    std::vector<Request> requests() const;
    int connections() const { return m_connections; }
    // Sends each answer one byte per pause from now on; zero sends at once,
    // also the rest of an answer being trickled.
    void setPace(std::chrono::milliseconds pause) { m_pace = pause; }

private:
    void run();
    void serve(int client);
    bool readRequest(int client, Request& request);
    bool waitReadable(int fd);
    void send(int client, const std::string& response);

    Handler m_handler;
    int m_listener = -1;
    int m_port = 0;
    int m_stopPipe[2] = {-1, -1};
    std::atomic<int> m_connections{0};
    std::atomic<std::chrono::milliseconds> m_pace{std::chrono::milliseconds(0)};
    std::vector<std::thread> m_clients; // only the accepting thread and the destructor touch it
    mutable std::mutex m_mutex;
    std::vector<Request> m_requests;
    std::thread m_thread;
};

// Whole responses, as a service would send them.
std::string HttpResponse(int status, const std::string& reason, const std::string& body,
                         const std::string& contentType = "text/xml; charset=utf-8");
std::string ChunkedHttpResponse(const std::string& body, std::size_t chunkSize);

// A SOAP 1.1 envelope around the given body content, with an XML declaration as services write it.
std::string SoapEnvelope(const std::string& bodyContent);
// A response wrapper in the given namespace: <{op}Response xmlns="ns">children</...>.
std::string SoapResponse(const std::string& operation, const std::string& children,
                         const std::string& targetNamespace = "http://tempuri.org/");
std::string SoapFault(const std::string& text);

} // namespace kavindo::test
