#include "sorvane/SoapResponseParser.h"

#include "sorvane/ValueText.h"

#include <algorithm>
#include <climits>

namespace ProxySorvane {

namespace {

// Expat hands namespaced names over as URI + separator + local name. This
// character cannot occur in an XML document, so it cannot be forged.
constexpr XML_Char kSeparator = '\x01';

constexpr std::string_view kEnvelopeNamespace = "http://schemas.xmlsoap.org/soap/envelope/";
constexpr std::string_view kInstanceNamespace = "http://www.w3.org/2001/XMLSchema-instance";

std::string Qualified(std::string_view uri, std::string_view local)
{
    std::string name(uri);
    name += kSeparator;
    name += local;
    return name;
}

std::string_view LocalName(std::string_view name)
{
    const std::size_t cut = name.rfind(kSeparator);
    return cut == std::string_view::npos ? name : name.substr(cut + 1);
}

bool IsNil(const XML_Char** attributes)
{
    static const std::string nilName = Qualified(kInstanceNamespace, "nil");
    for (const XML_Char** a = attributes; *a; a += 2) {
        if (nilName != a[0])
            continue;
        std::string_view value = a[1];
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
            value.remove_prefix(1);
        while (!value.empty() && (value.back() == ' ' || value.back() == '\t'))
            value.remove_suffix(1);
        return value == "true" || value == "1";
    }
    return false;
}

// Stores an element's text into its place; false when it does not convert.
struct Store {
    std::string& text;

    bool operator()(OptText* place) const
    {
        *place = std::move(text);
        return true;
    }
    bool operator()(DateText* place) const
    {
        place->text = std::move(text);
        return true;
    }
    bool operator()(std::int32_t* place) const { return ReadInt32(text, *place); }
    bool operator()(std::int64_t* place) const { return ReadInt64(text, *place); }
    bool operator()(double* place) const { return ReadDecimal(text, *place); }
    bool operator()(OptBytes* place) const
    {
        std::vector<std::uint8_t> bytes;
        if (!ReadBase64(text, bytes))
            return false;
        *place = std::move(bytes);
        return true;
    }
    bool operator()(const Record&) const { return true; }
};

// A nil element: nillable values become absent, the others keep their zero.
struct MakeAbsent {
    void operator()(OptText* place) const { place->reset(); }
    void operator()(OptBytes* place) const { place->reset(); }
    void operator()(const auto&) const {}
};

} // namespace

SoapResponseParser::SoapResponseParser(const Operation& operation, std::string targetNamespace)
    : m_operation(operation)
    , m_wrapperName(Qualified(targetNamespace, std::string(operation.name) + "Response"))
    , m_parser(XML_ParserCreateNS(nullptr, kSeparator))
{
    if (!m_parser)
        return;
    XML_SetUserData(m_parser, this);
    XML_SetElementHandler(m_parser, &OnStart, &OnEnd);
    XML_SetCharacterDataHandler(m_parser, &OnText);
}

SoapResponseParser::~SoapResponseParser()
{
    if (m_parser)
        XML_ParserFree(m_parser);
}

bool SoapResponseParser::feed(const char* data, std::size_t size)
{
    return parse(data, size, false);
}

SoapResponseParser::Outcome SoapResponseParser::finish()
{
    if (!m_parser)
        return Outcome::ReaderNotCreated;
    if (!m_rejected && !m_notWellFormed)
        parse(nullptr, 0, true);
    if (m_rejected)
        return Outcome::Rejected;
    if (m_notWellFormed)
        return Outcome::NotWellFormed;
    const bool complete = m_sawWrapper && (m_operation.requiredResponse.empty() || m_sawRequired);
    return complete ? Outcome::Ok : Outcome::Rejected;
}

bool SoapResponseParser::parse(const char* data, std::size_t size, bool last)
{
    if (!m_parser || m_rejected || m_notWellFormed)
        return false;
    do {
        const std::size_t piece = std::min<std::size_t>(size, INT_MAX);
        const bool final = last && piece == size;
        if (XML_Parse(m_parser, data, static_cast<int>(piece), final) != XML_STATUS_OK) {
            // A stop from our own handler is a rejection, anything else the reader's.
            if (!m_rejected)
                m_notWellFormed = true;
            return false;
        }
        data += piece;
        size -= piece;
    } while (size > 0);
    return true;
}

void XMLCALL SoapResponseParser::OnStart(void* self, const XML_Char* name, const XML_Char** attributes)
{
    static_cast<SoapResponseParser*>(self)->start(name, attributes);
}

void XMLCALL SoapResponseParser::OnEnd(void* self, const XML_Char*)
{
    static_cast<SoapResponseParser*>(self)->end();
}

void XMLCALL SoapResponseParser::OnText(void* self, const XML_Char* text, int length)
{
    static_cast<SoapResponseParser*>(self)->text(std::string_view(text, static_cast<std::size_t>(length)));
}

void SoapResponseParser::start(std::string_view name, const XML_Char** attributes)
{
    static const std::string envelopeName = Qualified(kEnvelopeNamespace, "Envelope");
    static const std::string bodyName = Qualified(kEnvelopeNamespace, "Body");

    if (m_stack.empty()) {
        if (name != envelopeName)
            return reject();
        m_stack.push_back({FrameKind::Envelope});
        return;
    }
    const Frame top = m_stack.back();
    switch (top.kind) {
    case FrameKind::Envelope:
        m_stack.push_back({name == bodyName ? FrameKind::Body : FrameKind::Skip});
        return;
    case FrameKind::Body:
        // The first element of the body must be the operation's response;
        // a Fault or another operation's answer is refused here.
        if (m_sawWrapper) {
            m_stack.push_back({FrameKind::Skip});
            return;
        }
        if (name != m_wrapperName)
            return reject();
        m_sawWrapper = true;
        m_stack.push_back({FrameKind::Children, &m_operation.response});
        return;
    case FrameKind::Children:
        return startChild(*top.children, LocalName(name), attributes);
    case FrameKind::Leaf:
        // Markup inside a simple value does not convert to it.
        return reject();
    case FrameKind::Skip:
        m_stack.push_back({FrameKind::Skip});
        return;
    }
}

void SoapResponseParser::startChild(const std::vector<Field>& children, std::string_view name,
                                    const XML_Char** attributes)
{
    const auto found = std::find_if(children.begin(), children.end(), [name](const Field& f) { return f.name == name; });
    if (found == children.end()) {
        m_stack.push_back({FrameKind::Skip});
        return;
    }
    if (IsNil(attributes)) {
        std::visit(MakeAbsent{}, found->place);
        m_stack.push_back({FrameKind::Skip});
        return;
    }
    if (&children == &m_operation.response && found->name == m_operation.requiredResponse)
        m_sawRequired = true;
    if (const auto* record = std::get_if<Record>(&found->place)) {
        m_stack.push_back({FrameKind::Children, &record->fields});
        return;
    }
    m_text.clear();
    m_stack.push_back({FrameKind::Leaf, nullptr, &*found});
}

void SoapResponseParser::end()
{
    if (m_stack.empty())
        return;
    const Frame top = m_stack.back();
    m_stack.pop_back();
    if (top.kind != FrameKind::Leaf)
        return;
    if (!std::visit(Store{m_text}, top.leaf->place))
        reject();
    m_text.clear();
}

void SoapResponseParser::text(std::string_view piece)
{
    if (m_stack.empty() || m_stack.back().kind != FrameKind::Leaf)
        return;
    if (m_text.size() + piece.size() > kMaxElementText)
        return reject();
    m_text += piece;
}

void SoapResponseParser::reject()
{
    if (m_rejected)
        return;
    m_rejected = true;
    XML_StopParser(m_parser, XML_FALSE);
}

} // namespace ProxySorvane
