#include "sorvane/EndpointUrl.h"

#include <curl/curl.h>

#include <memory>

namespace ProxySorvane {

namespace {

bool IsUnsafe(unsigned char c)
{
    return c <= ' ' || c >= 0x7F || std::string_view("\"<>\\^`{|}").find(static_cast<char>(c)) != std::string_view::npos;
}

std::string Escaped(std::string_view text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    const std::size_t rest = text.find_first_of("?#");
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (i < rest && IsUnsafe(c)) {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

struct UrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
struct TextDeleter {
    void operator()(char* text) const { curl_free(text); }
};

std::optional<std::string> Part(CURLU* url, CURLUPart part)
{
    char* raw = nullptr;
    if (curl_url_get(url, part, &raw, 0) != CURLUE_OK)
        return std::nullopt;
    std::unique_ptr<char, TextDeleter> text(raw);
    return std::string(text.get());
}

} // namespace

std::optional<EndpointUrl> ParseEndpointUrl(std::string_view text)
{
    const std::string escaped = Escaped(text);
    if (escaped.size() > kMaxUrlLength)
        return std::nullopt;
    std::unique_ptr<CURLU, UrlDeleter> url(curl_url());
    if (!url || curl_url_set(url.get(), CURLUPART_URL, escaped.c_str(), 0) != CURLUE_OK)
        return std::nullopt;
    const auto scheme = Part(url.get(), CURLUPART_SCHEME);
    const auto host = Part(url.get(), CURLUPART_HOST);
    const auto whole = Part(url.get(), CURLUPART_URL);
    if (!scheme || (*scheme != "http" && *scheme != "https") || !host || host->empty() || !whole)
        return std::nullopt;
    return EndpointUrl{*whole, *host};
}

} // namespace ProxySorvane
