#pragma once

// What the library and its monitor process say to each other over their
// socket: frames of a 32-bit length, a type byte and the fields of one message.
#include "MonitorBackend.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvik {

enum class MessageType : std::uint8_t {
    Started = 1, // monitor -> library: empty, or why the desktop cannot be watched
    Bindings,    // library -> monitor: the bound records to watch for (none: watch for nothing)
    BindingsTaken, // monitor -> library: a press from now on is matched against them
    Pick,        // library -> monitor: serial, x, y
    Picked,      // monitor -> library: serial, found, control or reason
    Pressed,     // monitor -> library: a press of a bound button
};

struct Message {
    MessageType type{};
    std::string payload;
};

struct PickRequest {
    std::uint32_t serial = 0;
    std::int32_t x = 0, y = 0;
};

struct PickAnswer {
    std::uint32_t serial = 0;
    std::optional<Control> control;
    std::string reason;
};

std::string EncodeText(std::string_view text);
std::string EncodeBindings(const std::vector<Binding>& bindings);
std::string EncodePick(const PickRequest& request);
std::string EncodePicked(const PickAnswer& answer);
std::string EncodePress(const Press& press);

std::optional<std::string> DecodeText(std::string_view payload);
std::optional<std::vector<Binding>> DecodeBindings(std::string_view payload);
std::optional<PickRequest> DecodePick(std::string_view payload);
std::optional<PickAnswer> DecodePicked(std::string_view payload);
std::optional<Press> DecodePress(std::string_view payload);

// Writes one whole frame; false when the other side is gone. Never raises
// SIGPIPE: the process that loaded the library must not end with its monitor.
bool WriteMessage(int socket, MessageType type, std::string_view payload);
// Reads one whole frame, waiting for it; nothing once the other side is gone
// or sent what is not a frame.
std::optional<Message> ReadMessage(int socket);

} // namespace tarvik
