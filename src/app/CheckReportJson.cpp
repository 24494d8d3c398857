#include "app/CheckReportJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace kavindo {

namespace {

QString Q(const std::string& text)
{
    return QString::fromStdString(text);
}

QJsonArray Lines(const std::string& text)
{
    QJsonArray lines;
    for (const QString& line : Q(text).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        lines.append(line);
    return lines;
}

QJsonArray Texts(const std::vector<std::string>& texts)
{
    QJsonArray array;
    for (const std::string& text : texts)
        array.append(Q(text));
    return array;
}

QJsonArray Refused(const std::vector<RefusedAttribute>& refused)
{
    QJsonArray array;
    for (const RefusedAttribute& r : refused) {
        QJsonObject object;
        object[QStringLiteral("setting")] = Q(r.setting);
        object[QStringLiteral("attribute")] = Q(r.attribute);
        object[QStringLiteral("driver")] = Q(r.driver);
        object[QStringLiteral("message")] = Q(RefusalCheckLine(r));
        array.append(object);
    }
    return array;
}

QJsonObject SettingsJson(const std::vector<SettingsReportData::Entry>& entries)
{
    QJsonObject sections;
    for (const SettingsReportData::Entry& e : entries) {
        QJsonObject section = sections.value(Q(e.section)).toObject();
        section[Q(e.key)] = Q(e.value);
        sections[Q(e.section)] = section;
    }
    return sections;
}

} // namespace

std::string CheckReportJson(const SettingsReportData& settings, const CheckParts& parts, bool unusable)
{
    QJsonObject file;
    file[QStringLiteral("path")] = Q(settings.path);
    file[QStringLiteral("state")] = Q(settings.state);
    file[QStringLiteral("line")] = Q(settings.statusLine);
    file[QStringLiteral("unusable")] = unusable;

    QJsonObject identity;
    identity[QStringLiteral("connected")] = parts.identityDatabase.starts_with("identity database: connected");
    identity[QStringLiteral("line")] = Q(parts.identityDatabase);

    QJsonObject object;
    object[QStringLiteral("settings_file")] = file;
    object[QStringLiteral("problems")] = Texts(settings.problems);
    object[QStringLiteral("warnings")] = Texts(settings.warnings);
    object[QStringLiteral("refused")] = Refused(settings.refused);
    object[QStringLiteral("settings")] = SettingsJson(settings.entries);
    object[QStringLiteral("web_service")] = Lines(parts.webService);
    object[QStringLiteral("reader_library")] = Lines(parts.readerLibrary);
    object[QStringLiteral("key_output")] = Lines(parts.keyOutput);
    object[QStringLiteral("windows")] = Lines(parts.windows);
    object[QStringLiteral("monitor_bindings")] = Lines(parts.monitorBindings);
    object[QStringLiteral("identity_database")] = identity;
    return QJsonDocument(object).toJson(QJsonDocument::Indented).toStdString();
}

} // namespace kavindo
