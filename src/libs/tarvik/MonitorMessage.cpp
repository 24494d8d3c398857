#include "MonitorMessage.h"

#include <sys/socket.h>

#include <cerrno>
#include <cstring>

namespace tarvik {

namespace {

// Larger than five bindings or any control could need.
constexpr std::uint32_t kMaxPayload = 1 << 20;
constexpr std::uint32_t kMaxBindings = 64;

class Writer {
public:
    Writer& u32(std::uint32_t value) { return raw(&value, sizeof value); }
    Writer& i32(std::int32_t value) { return raw(&value, sizeof value); }
    Writer& u64(std::uint64_t value) { return raw(&value, sizeof value); }
    Writer& text(std::string_view value)
    {
        u32(static_cast<std::uint32_t>(value.size()));
        m_bytes.append(value);
        return *this;
    }
    Writer& locator(const Locator& value) { return text(value.program).text(value.window).text(value.path).text(value.role); }
    std::string take() { return std::move(m_bytes); }

private:
    Writer& raw(const void* value, std::size_t size)
    {
        m_bytes.append(static_cast<const char*>(value), size);
        return *this;
    }
    std::string m_bytes;
};

// Reads fields in the order written; once a field runs past the end, every
// later read fails too and ok() tells.
class Reader {
public:
    explicit Reader(std::string_view bytes) : m_rest(bytes) {}

    template <typename Number>
    Number number()
    {
        Number value{};
        if (m_rest.size() < sizeof value) {
            m_failed = true;
            return value;
        }
        std::memcpy(&value, m_rest.data(), sizeof value);
        m_rest.remove_prefix(sizeof value);
        return value;
    }
    std::string text()
    {
        const auto size = number<std::uint32_t>();
        if (m_failed || m_rest.size() < size) {
            m_failed = true;
            return {};
        }
        std::string value(m_rest.substr(0, size));
        m_rest.remove_prefix(size);
        return value;
    }
    Locator locator()
    {
        Locator value;
        value.program = text();
        value.window = text();
        value.path = text();
        value.role = text();
        return value;
    }
    bool failed() const { return m_failed; }
    // Every field read and nothing left over.
    bool ok() const { return !m_failed && m_rest.empty(); }

private:
    std::string_view m_rest;
    bool m_failed = false;
};

template <typename Value>
std::optional<Value> IfComplete(const Reader& reader, Value value)
{
    return reader.ok() ? std::optional<Value>(std::move(value)) : std::nullopt;
}

bool SendAll(int socket, const char* bytes, std::size_t size)
{
    while (size > 0) {
        const ssize_t sent = send(socket, bytes, size, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        bytes += sent;
        size -= static_cast<std::size_t>(sent);
    }
    return true;
}

bool ReceiveAll(int socket, char* bytes, std::size_t size)
{
    while (size > 0) {
        const ssize_t received = recv(socket, bytes, size, 0);
        if (received < 0 && errno == EINTR)
            continue;
        if (received <= 0)
            return false;
        bytes += received;
        size -= static_cast<std::size_t>(received);
    }
    return true;
}

} // namespace

std::string EncodeText(std::string_view text)
{
    return Writer().text(text).take();
}

std::string EncodeBindings(const std::vector<Binding>& bindings)
{
    Writer writer;
    writer.u32(static_cast<std::uint32_t>(bindings.size()));
    for (const Binding& binding : bindings)
        writer.text(binding.caption).u32(binding.buttonId).u32(binding.amountId).i32(binding.number)
            .locator(binding.button).locator(binding.amount);
    return writer.take();
}

std::string EncodePick(const PickRequest& request)
{
    return Writer().u32(request.serial).i32(request.x).i32(request.y).take();
}

std::string EncodePicked(const PickAnswer& answer)
{
    Writer writer;
    writer.u32(answer.serial).u32(answer.control ? 1 : 0);
    if (answer.control)
        writer.u32(answer.control->id).text(answer.control->text).locator(answer.control->locator);
    else
        writer.text(answer.reason);
    return writer.take();
}

std::string EncodePress(const Press& press)
{
    Writer writer;
    writer.i32(press.bindingNumber).u64(press.window).u32(press.amountText ? 1 : 0);
    if (press.amountText)
        writer.text(*press.amountText);
    return writer.take();
}

std::optional<std::string> DecodeText(std::string_view payload)
{
    Reader reader(payload);
    std::string text = reader.text();
    return IfComplete(reader, std::move(text));
}

std::optional<std::vector<Binding>> DecodeBindings(std::string_view payload)
{
    Reader reader(payload);
    const auto count = reader.number<std::uint32_t>();
    if (count > kMaxBindings)
        return std::nullopt;
    std::vector<Binding> bindings;
    for (std::uint32_t i = 0; i < count && !reader.failed(); ++i) {
        Binding binding;
        binding.caption = reader.text();
        binding.buttonId = reader.number<std::uint32_t>();
        binding.amountId = reader.number<std::uint32_t>();
        binding.number = reader.number<std::int32_t>();
        binding.button = reader.locator();
        binding.amount = reader.locator();
        bindings.push_back(std::move(binding));
    }
    return IfComplete(reader, std::move(bindings));
}

std::optional<PickRequest> DecodePick(std::string_view payload)
{
    Reader reader(payload);
    PickRequest request;
    request.serial = reader.number<std::uint32_t>();
    request.x = reader.number<std::int32_t>();
    request.y = reader.number<std::int32_t>();
    return IfComplete(reader, request);
}

std::optional<PickAnswer> DecodePicked(std::string_view payload)
{
    Reader reader(payload);
    PickAnswer answer;
    answer.serial = reader.number<std::uint32_t>();
    if (reader.number<std::uint32_t>()) {
        Control control;
        control.id = reader.number<std::uint32_t>();
        control.text = reader.text();
        control.locator = reader.locator();
        answer.control = std::move(control);
    } else {
        answer.reason = reader.text();
    }
    return IfComplete(reader, std::move(answer));
}

std::optional<Press> DecodePress(std::string_view payload)
{
    Reader reader(payload);
    Press press;
    press.bindingNumber = reader.number<std::int32_t>();
    press.window = reader.number<std::uint64_t>();
    if (reader.number<std::uint32_t>())
        press.amountText = reader.text();
    return IfComplete(reader, std::move(press));
}

bool WriteMessage(int socket, MessageType type, std::string_view payload)
{
    std::string frame;
    const auto size = static_cast<std::uint32_t>(payload.size());
    frame.append(reinterpret_cast<const char*>(&size), sizeof size);
    frame.push_back(static_cast<char>(type));
    frame.append(payload);
    return SendAll(socket, frame.data(), frame.size());
}

std::optional<Message> ReadMessage(int socket)
{
    std::uint32_t size = 0;
    char type = 0;
    if (!ReceiveAll(socket, reinterpret_cast<char*>(&size), sizeof size) || size > kMaxPayload ||
        !ReceiveAll(socket, &type, 1))
        return std::nullopt;
    Message message{static_cast<MessageType>(type), std::string(size, '\0')};
    if (!ReceiveAll(socket, message.payload.data(), size))
        return std::nullopt;
    return message;
}

} // namespace tarvik
