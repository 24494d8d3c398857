#include "LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace kavindo::test {

namespace {

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

void SendAll(int fd, const std::string& data)
{
    std::size_t sent = 0;
    while (sent < data.size()) {
        const ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        sent += static_cast<std::size_t>(n);
    }
}

} // namespace

std::string LoopbackHttpServer::Request::header(const std::string& name) const
{
    const std::string wanted = Lower(name) + ":";
    std::size_t start = head.find("\r\n");
    while (start != std::string::npos && start + 2 < head.size()) {
        start += 2;
        const std::size_t end = std::min(head.find("\r\n", start), head.size());
        const std::string line = head.substr(start, end - start);
        if (Lower(line).rfind(wanted, 0) == 0) {
            std::string value = line.substr(wanted.size());
            value.erase(0, value.find_first_not_of(' '));
            return value;
        }
        start = end;
    }
    return {};
}

LoopbackHttpServer::LoopbackHttpServer(Handler handler)
    : m_handler(std::move(handler))
{
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || ::listen(m_listener, 16) != 0
        || ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0 || ::pipe(m_stopPipe) != 0)
        throw std::runtime_error("cannot start the loopback HTTP server");
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { run(); });
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    const char stop = 1;
    (void)!::write(m_stopPipe[1], &stop, 1);
    m_thread.join();
    for (std::thread& client : m_clients)
        client.join();
    ::close(m_listener);
    ::close(m_stopPipe[0]);
    ::close(m_stopPipe[1]);
}

std::string LoopbackHttpServer::url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

std::vector<LoopbackHttpServer::Request> LoopbackHttpServer::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

// True when fd has data (or was closed); false when the server is told to stop.
bool LoopbackHttpServer::waitReadable(int fd)
{
    pollfd fds[2] = {{fd, POLLIN, 0}, {m_stopPipe[0], POLLIN, 0}};
    while (true) {
        if (::poll(fds, 2, -1) < 0)
            return false;
        if (fds[1].revents)
            return false;
        if (fds[0].revents)
            return true;
    }
}

void LoopbackHttpServer::run()
{
    while (waitReadable(m_listener)) {
        const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        ++m_connections;
        m_clients.emplace_back([this, client] {
            serve(client);
            ::close(client);
        });
    }
}

bool LoopbackHttpServer::readRequest(int client, Request& request)
{
    std::string data;
    char buffer[65536];
    std::size_t headEnd = std::string::npos;
    std::size_t bodySize = 0;
    while (headEnd == std::string::npos || data.size() < headEnd + 4 + bodySize) {
        if (!waitReadable(client))
            return false;
        const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
        if (n <= 0)
            return false;
        data.append(buffer, static_cast<std::size_t>(n));
        if (headEnd == std::string::npos && (headEnd = data.find("\r\n\r\n")) != std::string::npos) {
            request.head = data.substr(0, headEnd);
            bodySize = std::stoul("0" + request.header("Content-Length"));
        }
    }
    request.body = data.substr(headEnd + 4, bodySize);
    return true;
}

void LoopbackHttpServer::serve(int client)
{
    Request request;
    if (!readRequest(client, request))
        return;
    {
        std::lock_guard lock(m_mutex);
        m_requests.push_back(request);
    }
    if (const auto response = m_handler(request)) {
        send(client, *response);
        return;
    }
    // Silent: hold the connection until the client hangs up or the server stops.
    char sink[4096];
    while (waitReadable(client) && ::recv(client, sink, sizeof sink, 0) > 0) {
    }
}

void LoopbackHttpServer::send(int client, const std::string& response)
{
    for (std::size_t sent = 0; sent < response.size(); ++sent) {
        const std::chrono::milliseconds pause = m_pace;
        if (pause.count() == 0) {
            SendAll(client, response.substr(sent));
            return;
        }
        if (::send(client, response.data() + sent, 1, MSG_NOSIGNAL) != 1)
            return;
        pollfd stop{m_stopPipe[0], POLLIN, 0};
        if (::poll(&stop, 1, static_cast<int>(pause.count())) != 0)
            return;
    }
}

std::string HttpResponse(int status, const std::string& reason, const std::string& body,
                         const std::string& contentType)
{
    return "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\nContent-Type: " + contentType
           + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

std::string ChunkedHttpResponse(const std::string& body, std::size_t chunkSize)
{
    std::string out = "HTTP/1.1 200 OK\r\nContent-Type: text/xml; charset=utf-8\r\nTransfer-Encoding: chunked\r\n"
                      "Connection: close\r\n\r\n";
    char size[32];
    for (std::size_t i = 0; i < body.size(); i += chunkSize) {
        const std::string chunk = body.substr(i, chunkSize);
        std::snprintf(size, sizeof size, "%zx\r\n", chunk.size());
        out += size + chunk + "\r\n";
    }
    return out + "0\r\n\r\n";
}

std::string SoapEnvelope(const std::string& bodyContent)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
           "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\""
           " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""
           " xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"><soap:Body>"
           + bodyContent + "</soap:Body></soap:Envelope>";
}

std::string SoapResponse(const std::string& operation, const std::string& children, const std::string& targetNamespace)
{
    return SoapEnvelope("<" + operation + "Response xmlns=\"" + targetNamespace + "\">" + children + "</" + operation
                        + "Response>");
}

std::string SoapFault(const std::string& text)
{
    return SoapEnvelope("<soap:Fault><faultcode>soap:Server</faultcode><faultstring>" + text
                        + "</faultstring><detail/></soap:Fault>");
}

} // namespace kavindo::test
