#include "app/WebServiceCheck.h"

#include "core/LoadSettings.h"

namespace kavindo {

namespace {

std::string Meaning(int result)
{
    switch (result) {
    case -11:
        return "SorvaneUrl is not a usable http or https URL; nothing was sent";
    case -12:
        return "the exchange failed: no connection, no answer within 10 s, an HTTP error or a SOAP Fault";
    case -1:
        return "the service answered -1, or its answer could not be read";
    default:
        return "the service answered";
    }
}

} // namespace

std::string WebServiceCheck(const Settings& settings, const WebServiceLibrary& sorvane)
{
    std::string report = "web service (used when DBConfirm has bit 1: ";
    report += (settings.DBConfirm & kDBConfirmWebService) ? "yes" : "no";
    report += ")\n";
    if (!sorvane.loaded())
        return report + "web service: " + std::string(kMessageSorvaneLoadFailed) + " (" + sorvane.loadError() + ")\n";
    const int result = sorvane.CustStatus(settings.SorvaneUrl.c_str(), "", 0, settings.AppID);
    return report + "web service: xCustStatusFunc(SorvaneUrl, \"\", 0, AppID) = " + std::to_string(result) + ": "
           + Meaning(result) + "\n";
}

std::string WebServiceCheck()
{
    Settings settings;
    ButtonBindings bindings{};
    LoadSettings(settings, bindings);
    const WebServiceLibrary sorvane;
    return WebServiceCheck(settings, sorvane);
}

} // namespace kavindo
