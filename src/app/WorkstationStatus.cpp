#include "app/WorkstationStatus.h"

#include "app/ScanController.h"
#include "core/Settings.h"
#include "deduction/DeductionJournal.h"
#include "reader/ReaderLibrary.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>

namespace kavindo {

namespace {

QJsonValue Time(ServiceStatus::Clock::time_point when)
{
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count();
    return QDateTime::fromMSecsSinceEpoch(ms).toOffsetFromUtc(QDateTime::currentDateTime().offsetFromUtc())
        .toString(Qt::ISODate);
}

QJsonValue Text(const std::string& text)
{
    return text.empty() ? QJsonValue() : QJsonValue(QString::fromStdString(text));
}

// A service never reported counts as reachable, without a "since".
QJsonObject ServiceObject(const ServiceStatus::State& state, bool used)
{
    QJsonObject object;
    object[QStringLiteral("used")] = used;
    object[QStringLiteral("reachable")] = state.reachable;
    object[QStringLiteral("since")] = state.reported ? Time(state.since) : QJsonValue();
    object[QStringLiteral("last_error")] = Text(state.lastError);
    return object;
}

QJsonObject ReaderObject(ScanController& controller)
{
    const ServiceStatus::State state = controller.status().state(Service::Reader);
    QJsonObject reader = ServiceObject(state, true);
    reader.remove(QStringLiteral("used"));
    reader.remove(QStringLiteral("reachable"));
    reader[QStringLiteral("library")] = Text(ReaderLibraryPath());
    reader[QStringLiteral("open")] = controller.readerOpened()->load();
    // The reader library's interface gives no name for the device.
    reader[QStringLiteral("name")] = QJsonValue();
    return reader;
}

QString JournalState(const DeductionJournal& journal)
{
    if (!journal.problem().empty())
        return QStringLiteral("damaged");
    return journal.writable() ? QStringLiteral("ok") : QStringLiteral("not writable");
}

QJsonObject JournalObject(const DeductionJournal& journal)
{
    QJsonObject object;
    object[QStringLiteral("path")] = QString::fromStdString(journal.path().string());
    object[QStringLiteral("state")] = JournalState(journal);
    object[QStringLiteral("problem")] = Text(journal.problem());
    object[QStringLiteral("records_waiting")] = static_cast<qint64>(journal.waitingCount());
    return object;
}

} // namespace

WorkstationStatus DescribeWorkstation(ScanController& controller, const ProgramFacts& facts)
{
    const Settings& settings = controller.settings();
    const ServiceStatus& status = controller.status();
    const bool databaseUsed = (settings.DBConfirm & kDBConfirmDatabase) != 0 || settings.UseHook;
    const bool webServiceUsed = (settings.DBConfirm & kDBConfirmWebService) != 0;
    const ServiceStatus::State database = status.state(Service::Database);
    const ServiceStatus::State webService = status.state(Service::WebService);
    const DeductionJournal& journal = controller.journal();

    QJsonObject object;
    object[QStringLiteral("version")] = QString::fromStdString(facts.version);
    object[QStringLiteral("running_since")] = Time(facts.runningSince);
    object[QStringLiteral("reader")] = ReaderObject(controller);
    object[QStringLiteral("identity_database")] = ServiceObject(database, databaseUsed);
    object[QStringLiteral("web_service")] = ServiceObject(webService, webServiceUsed);
    object[QStringLiteral("key_output")] = QString::fromStdString(facts.keyOutput);
    object[QStringLiteral("journal")] = JournalObject(journal);
    object[QStringLiteral("output")] = controller.outputOn();
    object[QStringLiteral("automatic_deduction")] = controller.autoDeductOn();
    const auto lastCard = controller.lastCard();
    object[QStringLiteral("last_card")] = lastCard ? Time(*lastCard) : QJsonValue();

    const bool allWell = controller.readerOpened()->load() && (!databaseUsed || database.reachable)
        && (!webServiceUsed || webService.reachable) && JournalState(journal) == QStringLiteral("ok")
        && journal.waitingCount() == 0;
    object[QStringLiteral("all_well")] = allWell;
    return {QJsonDocument(object).toJson(QJsonDocument::Indented).toStdString(), allWell};
}

bool StatusSaysAllWell(const std::string& json)
{
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(json));
    return document.isObject() && document.object().value(QStringLiteral("all_well")).toBool(false);
}

} // namespace kavindo
