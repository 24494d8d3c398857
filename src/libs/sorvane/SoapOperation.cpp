#include "sorvane/SoapOperation.h"

#include "sorvane/ValueText.h"
#include "sorvane/XmlText.h"

namespace ProxySorvane {

namespace {

constexpr std::string_view kEnvelopeStart =
    "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\""
    " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""
    " xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\""
    " xmlns:soapenc=\"http://schemas.xmlsoap.org/soap/encoding/\">"
    "<soap:Body>";
constexpr std::string_view kEnvelopeEnd = "</soap:Body></soap:Envelope>";

class RequestWriter {
public:
    explicit RequestWriter(std::string& out)
        : m_out(out)
    {
    }

    void fields(const std::vector<Field>& fields)
    {
        for (const Field& field : fields)
            std::visit([this, &field](const auto& place) { value(field.name, place); }, field.place);
    }

private:
    void start(std::string_view name)
    {
        m_out += '<';
        m_out += name;
        m_out += '>';
    }
    void end(std::string_view name)
    {
        m_out += "</";
        m_out += name;
        m_out += '>';
    }
    void nil(std::string_view name)
    {
        m_out += '<';
        m_out += name;
        m_out += " xsi:nil=\"1\"/>";
    }

    void value(std::string_view name, const OptText* text)
    {
        if (!*text)
            return nil(name);
        start(name);
        AppendEscaped(m_out, **text);
        end(name);
    }
    void value(std::string_view name, const DateText* date)
    {
        start(name);
        AppendEscaped(m_out, date->text);
        end(name);
    }
    void value(std::string_view name, const std::int32_t* number)
    {
        start(name);
        AppendInteger(m_out, *number);
        end(name);
    }
    void value(std::string_view name, const std::int64_t* number)
    {
        start(name);
        AppendInteger(m_out, *number);
        end(name);
    }
    void value(std::string_view name, const double* number)
    {
        start(name);
        AppendDecimal(m_out, *number);
        end(name);
    }
    void value(std::string_view name, const OptBytes* bytes)
    {
        if (!*bytes)
            return nil(name);
        start(name);
        AppendBase64(m_out, **bytes);
        end(name);
    }
    void value(std::string_view name, const Record& record)
    {
        start(name);
        fields(record.fields);
        end(name);
    }

    std::string& m_out;
};

} // namespace

std::string WriteRequest(const Operation& operation, std::string_view targetNamespace)
{
    std::string out;
    out += kEnvelopeStart;
    out += '<';
    out += operation.name;
    out += " xmlns=\"";
    out += targetNamespace;
    out += "\">";
    RequestWriter(out).fields(operation.request);
    out += "</";
    out += operation.name;
    out += '>';
    out += kEnvelopeEnd;
    return out;
}

} // namespace ProxySorvane
