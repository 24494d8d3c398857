#pragma once

#include "sorvane/SoapOperation.h"

#include <expat.h>

#include <cstddef>
#include <string>
#include <vector>

namespace ProxySorvane {

// Reads a response envelope as a stream, as the bytes arrive, into the
// operation's response fields. Elements are matched by name; unknown elements
// are skipped with everything inside them; xsi:nil makes a value absent.
class SoapResponseParser {
public:
    enum class Outcome {
        Ok,
        Rejected,         // well-formed, but not the operation's response or a value that does not convert
        NotWellFormed,    // the XML reader's own rejection
        ReaderNotCreated, // the XML reader could not be created
    };

    // The text of one element is held until the element ends; a photo of a few
    // megabytes is normal, anything beyond this is refused rather than buffered.
    static constexpr std::size_t kMaxElementText = 64u << 20;

    SoapResponseParser(const Operation& operation, std::string targetNamespace);
    ~SoapResponseParser();
    SoapResponseParser(const SoapResponseParser&) = delete;
    SoapResponseParser& operator=(const SoapResponseParser&) = delete;

    // False when the XML reader could not be created (out of memory).
    bool created() const { return m_parser != nullptr; }

    // Feeds the next piece of the body; false once the outcome is decided as a failure.
    bool feed(const char* data, std::size_t size);
    // Ends the body and gives the outcome of the whole parse.
    Outcome finish();

private:
    enum class FrameKind { Envelope, Body, Children, Leaf, Skip };
    struct Frame {
        FrameKind kind;
        const std::vector<Field>* children = nullptr;
        const Field* leaf = nullptr;
    };

    static void XMLCALL OnStart(void* self, const XML_Char* name, const XML_Char** attributes);
    static void XMLCALL OnEnd(void* self, const XML_Char* name);
    static void XMLCALL OnText(void* self, const XML_Char* text, int length);

    void start(std::string_view name, const XML_Char** attributes);
    void startChild(const std::vector<Field>& children, std::string_view name, const XML_Char** attributes);
    void end();
    void text(std::string_view piece);
    void reject();
    bool parse(const char* data, std::size_t size, bool last);

    const Operation& m_operation;
    std::string m_wrapperName; // target namespace, separator, operation + "Response"
    XML_Parser m_parser;
    std::vector<Frame> m_stack;
    std::string m_text;
    bool m_sawWrapper = false;
    bool m_sawRequired = false;
    bool m_rejected = false;
    bool m_notWellFormed = false;
};

} // namespace ProxySorvane
