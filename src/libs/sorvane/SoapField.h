#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ProxySorvane {

// How the SOAP values are held. Texts are UTF-8 here (the wire form is
// escaped ASCII); a nillable text or byte block that the service sent as nil,
// or that the caller leaves out, is absent.
using OptText = std::optional<std::string>;
using OptBytes = std::optional<std::vector<std::uint8_t>>;

// An xsd:dateTime text such as "2008-08-08T20:00:00": not nillable, always written.
struct DateText {
    std::string text;
    bool operator==(const DateText&) const = default;
};

struct Field;

// The elements of a record, in the order they go on the wire.
struct Record {
    std::vector<Field> fields;
};

// One element of a request, a response or a record: its name and where its
// value lives. The pointer alternatives give the XSD type (string nillable,
// dateTime text, int, long, decimal, base64Binary nillable, record).
struct Field {
    using Place = std::variant<OptText*, DateText*, std::int32_t*, std::int64_t*, double*, OptBytes*, Record>;
    std::string_view name;
    Place place;
};

} // namespace ProxySorvane
