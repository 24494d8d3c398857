// trelmo-sim: places and takes cards on the simulated reader, sets its faults
// and shows the calls it recorded. Scripts outside the project rely on these
// options: add to them, never change them.
#include "SimState.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <iostream>
#include <limits>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr const char* kHelp = R"(Usage: trelmo-sim COMMAND [OPTIONS]

Drives the simulated card reader. Its state folder is $TRELMO_SIM_DIR when set,
else $XDG_RUNTIME_DIR/trelmo-sim, else /tmp/trelmo-sim-<uid>.

Commands:
  place --serial HEX --customer N --card N [options] | place --taken
        Puts this card on the reader, replacing any card there, or the card
        the reader's faults took away (reader --card-taken).
          --serial HEX         serial number, 1 to 8 hexadecimal digits (required)
          --customer N         customer number (required)
          --card N             card number (required)
          --status N           card status, 241 = normal, other = reported lost (241)
          --name TEXT          holder's name
          --outid TEXT         student or staff number
          --idcard TEXT        identity-card number
          --barcode TEXT       library barcode
          --medical N          0 public-funded, 1 self-paid, -1 none (-1)
          --ident N            identification flag, 0 or 2 = can identify (0)
          --kind N             card type that finding the card returns, 8 = SAM card (1)
          --seq N              card sequence number (0)
          --amount CENTS       amount field of the card (0)
          --cardtext TEXT      card text passed back by purse writes
          --account CENTS      account purse balance (0)
          --account-count N    account purse transaction count (0)
          --subsidy CENTS      subsidy purse balance (0)
          --subsidy-count N    subsidy purse transaction count (0)
  remove
        Takes the card away.
  show
        Prints the card on the reader with its purses, or "no card".
  reader --absent | --present | --read-error TEXT | --no-read-error
         | --hang MS [--call NAME] [--after-write] | --no-hang | --log-polls
         | --no-log-polls | --fail-after-write CALL [--card-taken]
        Sets the reader's faults: no reader (opening fails, no card is found),
        a reader back again, every card read failing with TEXT or not, one call
        (NAME, default FindCard) blocking MS milliseconds or not (a purse write
        with --after-write blocks once the card is written), and whether
        every FindCard call is recorded. With --fail-after-write the next
        purse write CALL (WriteAccountInfo or WriteSubsidyInfo) is made on
        the card and then reports an error, as a reader whose answer is lost;
        with --card-taken the card is taken away before that answer (place
        --taken puts it back). Several options may be combined.
  log [--clear]
        Prints the recorded calls, one per line, or clears them.
  --help
        Prints this text.

Texts are UTF-8; the reader cuts them to its field sizes at a character boundary.
)";

struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::int32_t ParseNumber(const std::string& option, const std::string& text, int base = 10)
{
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, base);
    const long long low = base == 16 ? 0 : std::numeric_limits<std::int32_t>::min();
    const long long high = base == 16 ? std::numeric_limits<std::uint32_t>::max()
                                      : std::numeric_limits<std::int32_t>::max();
    if (text.empty() || *end != '\0' || errno == ERANGE || value < low || value > high ||
        (base == 16 && (text.size() > 8 || text.find_first_of("+- ") != std::string::npos)))
        throw UsageError(option + ": not a " + (base == 16 ? "hexadecimal serial of 1 to 8 digits" : "32-bit number") +
                         ": '" + text + "'");
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

std::string CheckedText(const std::string& option, const std::string& text)
{
    if (text.find_first_of("\r\n") != std::string::npos)
        throw UsageError(option + ": a text may not hold a line break");
    return text;
}

// Option name -> whether it takes a value; the value list is collected in order.
using Options = std::vector<std::pair<std::string, std::string>>;

Options ParseOptions(const std::vector<std::string>& args, const std::map<std::string, bool>& known)
{
    Options options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const auto it = known.find(args[i]);
        if (it == known.end())
            throw UsageError("unknown option '" + args[i] + "'");
        if (!it->second) {
            options.emplace_back(args[i], std::string());
            continue;
        }
        if (i + 1 >= args.size())
            throw UsageError(args[i] + " needs a value");
        options.emplace_back(args[i], args[i + 1]);
        ++i;
    }
    return options;
}

std::string PurseWriteName(const std::string& option, const std::string& call)
{
    if (call != "WriteAccountInfo" && call != "WriteSubsidyInfo")
        throw UsageError(option + ": not a purse write: '" + call + "'");
    return call;
}

int Place(const std::vector<std::string>& args)
{
    if (args == std::vector<std::string>{"--taken"}) {
        const auto dir = trelmo::StateDirectory();
        trelmo::StateLock lock(dir);
        if (!trelmo::PlaceTakenCard(dir))
            throw UsageError("place --taken: no card was taken away");
        return 0;
    }
    using Field = std::function<void(trelmo::SimCard&, const std::string&, const std::string&)>;
    auto number = [](std::int32_t trelmo::SimCard::*member) -> Field {
        return [member](trelmo::SimCard& c, const std::string& o, const std::string& v) { c.*member = ParseNumber(o, v); };
    };
    auto text = [](std::string trelmo::SimCard::*member) -> Field {
        return [member](trelmo::SimCard& c, const std::string& o, const std::string& v) { c.*member = CheckedText(o, v); };
    };
    const std::map<std::string, Field> fields = {
        {"--serial", [](trelmo::SimCard& c, const std::string& o, const std::string& v) {
             c.serial = static_cast<std::uint32_t>(ParseNumber(o, v, 16));
         }},
        {"--customer", number(&trelmo::SimCard::customer)}, {"--card", number(&trelmo::SimCard::card)},
        {"--status", number(&trelmo::SimCard::status)},     {"--medical", number(&trelmo::SimCard::medical)},
        {"--ident", number(&trelmo::SimCard::ident)},       {"--kind", number(&trelmo::SimCard::kind)},
        {"--seq", number(&trelmo::SimCard::seq)},           {"--amount", number(&trelmo::SimCard::amount)},
        {"--account", number(&trelmo::SimCard::account)},
        {"--account-count", number(&trelmo::SimCard::accountCount)},
        {"--subsidy", number(&trelmo::SimCard::subsidy)},
        {"--subsidy-count", number(&trelmo::SimCard::subsidyCount)},
        {"--name", text(&trelmo::SimCard::name)},           {"--outid", text(&trelmo::SimCard::outid)},
        {"--idcard", text(&trelmo::SimCard::idcard)},       {"--barcode", text(&trelmo::SimCard::barcode)},
        {"--cardtext", text(&trelmo::SimCard::cardtext)},
    };
    std::map<std::string, bool> known;
    for (const auto& entry : fields)
        known[entry.first] = true;
    trelmo::SimCard card;
    std::map<std::string, bool> given;
    for (const auto& [option, value] : ParseOptions(args, known)) {
        fields.at(option)(card, option, value);
        given[option] = true;
    }
    for (const char* required : {"--serial", "--customer", "--card"})
        if (!given.count(required))
            throw UsageError(std::string("place needs ") + required);
    const auto dir = trelmo::StateDirectory();
    trelmo::StateLock lock(dir);
    trelmo::SaveCard(dir, card);
    return 0;
}

int Remove(const std::vector<std::string>& args)
{
    ParseOptions(args, {});
    const auto dir = trelmo::StateDirectory();
    trelmo::StateLock lock(dir);
    trelmo::RemoveCard(dir);
    return 0;
}

std::string Yuan(std::int32_t cents)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", cents / 100.0);
    return text;
}

int Show(const std::vector<std::string>& args)
{
    ParseOptions(args, {});
    const std::optional<trelmo::SimCard> card = trelmo::LoadCard(trelmo::StateDirectory());
    if (!card) {
        std::cout << "no card\n";
        return 0;
    }
    char serial[9];
    std::snprintf(serial, sizeof serial, "%08X", card->serial);
    std::cout << "serial    " << serial << "\ncustomer  " << card->customer << "\ncard      " << card->card
              << "\nstatus    " << card->status << "\nname      " << card->name << "\noutid     " << card->outid
              << "\nidcard    " << card->idcard << "\nbarcode   " << card->barcode << "\nmedical   " << card->medical
              << "\nident     " << card->ident << "\nkind      " << card->kind << "\nseq       " << card->seq
              << "\namount    " << card->amount << "\ncardtext  " << card->cardtext << "\naccount   "
              << Yuan(card->account) << " (" << card->account << " cents, " << card->accountCount
              << " transactions)\nsubsidy   " << Yuan(card->subsidy) << " (" << card->subsidy << " cents, "
              << card->subsidyCount << " transactions)\n";
    return 0;
}

int Reader(const std::vector<std::string>& args)
{
    const Options options = ParseOptions(args, {{"--absent", false},     {"--present", false},
                                                {"--read-error", true},  {"--no-read-error", false},
                                                {"--hang", true},        {"--call", true},
                                                {"--no-hang", false},    {"--log-polls", false},
                                                {"--no-log-polls", false}, {"--after-write", false},
                                                {"--fail-after-write", true}, {"--card-taken", false}});
    if (options.empty())
        throw UsageError("reader needs an option");
    const auto dir = trelmo::StateDirectory();
    trelmo::StateLock lock(dir);
    trelmo::ReaderFaults faults = trelmo::LoadFaults(dir);
    for (const auto& [option, value] : options) {
        if (option == "--absent" || option == "--present")
            faults.absent = option == "--absent";
        else if (option == "--read-error")
            faults.readError = CheckedText(option, value);
        else if (option == "--no-read-error")
            faults.readError.clear();
        else if (option == "--hang")
            faults.hangMs = ParseNumber(option, value);
        else if (option == "--after-write")
            faults.hangAfterWrite = true;
        else if (option == "--fail-after-write")
            faults.failAfterWrite = PurseWriteName(option, value);
        else if (option == "--card-taken")
            faults.cardTaken = true;
        else if (option == "--call")
            faults.hangCall = CheckedText(option, value);
        else if (option == "--no-hang") {
            faults.hangMs = 0;
            faults.hangAfterWrite = false;
        }
        else
            faults.logPolls = option == "--log-polls";
    }
    if (faults.hangMs < 0)
        throw UsageError("--hang: a negative time");
    trelmo::SaveFaults(dir, faults);
    return 0;
}

int Log(const std::vector<std::string>& args)
{
    const Options options = ParseOptions(args, {{"--clear", false}});
    const auto dir = trelmo::StateDirectory();
    if (options.empty())
        std::cout << trelmo::ReadCalls(dir);
    else
        trelmo::ClearCalls(dir);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> all(argv + 1, argv + argc);
    if (all.empty()) {
        std::cerr << kHelp;
        return 2;
    }
    if (all[0] == "--help" || all[0] == "-h" || all[0] == "help") {
        std::cout << kHelp;
        return 0;
    }
    const std::map<std::string, int (*)(const std::vector<std::string>&)> commands = {
        {"place", Place}, {"remove", Remove}, {"show", Show}, {"reader", Reader}, {"log", Log}};
    const std::vector<std::string> args(all.begin() + 1, all.end());
    try {
        const auto command = commands.find(all[0]);
        if (command == commands.end())
            throw UsageError("unknown command '" + all[0] + "'");
        return command->second(args);
    } catch (const UsageError& error) {
        std::cerr << "trelmo-sim: " << error.what() << "\nTry 'trelmo-sim --help'.\n";
        return 2;
    } catch (const std::exception& error) {
        std::cerr << "trelmo-sim: " << error.what() << '\n';
        return 1;
    }
}
