#include "CardProfile.h"

#include "HexBytes.h"
#include "SectorGeometry.h"
#include "TextCase.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <sys/stat.h>

namespace trelmo {

namespace {

namespace fs = std::filesystem;

constexpr const char* kProfileName = "Cards.ini";

struct Entry {
    std::string section;
    std::string key;
    std::string value;
};

std::string Trim(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// Sections and names compare without letter case, as in the settings file.
std::vector<Entry> ReadEntries(std::istream& in)
{
    std::vector<Entry> entries;
    std::string section;
    std::string line;
    while (std::getline(in, line)) {
        line = Trim(line);
        if (line.empty() || line[0] == ';' || line[0] == '#')
            continue;
        if (line.front() == '[' && line.back() == ']') {
            section = Lower(Trim(line.substr(1, line.size() - 2)));
            continue;
        }
        const auto equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        entries.push_back({section, Lower(Trim(line.substr(0, equals))), Trim(line.substr(equals + 1))});
    }
    return entries;
}

constexpr Field kFields[] = {Field::CustomerID, Field::CardNo,   Field::CardStatus,
                             Field::Name,       Field::OutID,    Field::IDCardNo,
                             Field::Barcode,    Field::MedicalType, Field::IdentFlag};

std::optional<Field> FieldNamed(const std::string& key)
{
    for (const Field field : kFields) {
        if (Lower(FieldName(field)) == key)
            return field;
    }
    return std::nullopt;
}

std::optional<Encoding> EncodingNamed(const std::string& name)
{
    static const std::map<std::string, Encoding> kNames = {{"be", Encoding::BigEndian},
                                                           {"le", Encoding::LittleEndian},
                                                           {"bcd", Encoding::Bcd},
                                                           {"ascii", Encoding::Ascii},
                                                           {"gbk", Encoding::Gbk}};
    const auto found = kNames.find(Lower(name));
    return found == kNames.end() ? std::nullopt : std::optional(found->second);
}

bool EncodingFits(Field field, const FieldPlace& place)
{
    switch (place.encoding) {
    case Encoding::BigEndian:
    case Encoding::LittleEndian:
        return !IsTextField(field) && place.length <= 4;
    case Encoding::Bcd:
        return IsTextField(field) || place.length <= 5;
    case Encoding::Ascii:
    case Encoding::Gbk:
        return IsTextField(field);
    }
    return false;
}

// "sector, block, offset, length, encoding"; an empty text when it is sound.
std::string ReadPlace(Field field, const std::string& value, FieldPlace& place)
{
    std::istringstream in(value);
    std::string parts[5];
    for (std::string& part : parts) {
        if (!std::getline(in, part, ','))
            return "应为“扇区, 块, 偏移, 长度, 编码”";
        part = Trim(part);
    }
    int* numbers[] = {&place.sector, &place.block, &place.offset, &place.length};
    for (int i = 0; i < 4; ++i) {
        char* end = nullptr;
        const long number = std::strtol(parts[i].c_str(), &end, 10);
        if (parts[i].empty() || *end != '\0' || number < 0 || number > 255)
            return "“" + parts[i] + "”不是数字";
        *numbers[i] = static_cast<int>(number);
    }
    const std::optional<Encoding> encoding = EncodingNamed(parts[4]);
    if (!encoding)
        return "未知编码“" + parts[4] + "”";
    place.encoding = *encoding;
    if (place.sector >= kSectorCount || place.length == 0 || place.offset >= kBlockSize ||
        place.block * kBlockSize + place.offset + place.length > DataBlocks(place.sector) * kBlockSize)
        return "不在扇区的数据块内";
    if (!EncodingFits(field, place))
        return "编码与长度不适合此字段";
    return {};
}

// Keys are "A:" or "B:" and twelve hexadecimal digits.
bool ReadKey(const std::string& value, SectorKey& key)
{
    if (value.size() < 3 || value[1] != ':' || (value[0] != 'A' && value[0] != 'B'))
        return false;
    const std::optional<std::vector<std::uint8_t>> bytes = ParseHex(value.substr(2));
    if (!bytes || bytes->size() != key.bytes.size())
        return false;
    key.keyB = value[0] == 'B';
    std::copy(bytes->begin(), bytes->end(), key.bytes.begin());
    return true;
}

std::optional<int> SectorOfKeyName(const std::string& key)
{
    constexpr std::string_view kPrefix = "sector";
    if (key.rfind(kPrefix, 0) != 0 || key.size() == kPrefix.size())
        return std::nullopt;
    const std::string digits = key.substr(kPrefix.size());
    if (digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 2)
        return std::nullopt;
    const int sector = std::stoi(digits);
    return sector < kSectorCount ? std::optional(sector) : std::nullopt;
}

std::string ReadEntry(const Entry& entry, CardProfile& profile)
{
    const std::string where = "[" + entry.section + "] " + entry.key + "：";
    if (entry.section == "reader" && entry.key == "name") {
        profile.readerName = entry.value;
    } else if (entry.section == "reader" && entry.key == "beep") {
        const std::optional<std::vector<std::uint8_t>> bytes = ParseHex(entry.value);
        if (!bytes || bytes->size() < 4)
            return where + "应为读卡器命令的十六进制字节";
        profile.beep = *bytes;
    } else if (entry.section == "card" && entry.key == "layout") {
        const std::string layout = Lower(entry.value);
        if (layout != "uid" && layout != "classic")
            return where + "应为 Uid 或 Classic";
        profile.uidOnly = layout == "uid";
    } else if (entry.section == "card" && entry.key == "normalstatus") {
        char* end = nullptr;
        const long status = std::strtol(entry.value.c_str(), &end, 10);
        if (entry.value.empty() || *end != '\0' || status < 0 || status > INT32_MAX)
            return where + "应为数字";
        profile.normalStatus = static_cast<std::int32_t>(status);
    } else if (entry.section == "fields") {
        const std::optional<Field> field = FieldNamed(entry.key);
        if (!field)
            return where + "未知字段";
        const std::string problem = ReadPlace(*field, entry.value, profile.fields[*field]);
        if (!problem.empty())
            return where + problem;
    } else if (entry.section == "keys") {
        const std::optional<int> sector = SectorOfKeyName(entry.key);
        if (!sector || !ReadKey(entry.value, profile.keys[*sector]))
            return "[keys] " + entry.key + "：应为 SectorN = A:十二位十六进制数（或 B:）";
    }
    return {};
}

std::string CheckClassicLayout(const CardProfile& profile)
{
    if (profile.uidOnly)
        return {};
    for (const Field needed : {Field::CustomerID, Field::CardNo}) {
        if (!profile.fields.count(needed))
            return std::string("Classic 布局缺少字段 ") + FieldName(needed);
    }
    for (const auto& [field, place] : profile.fields) {
        if (!profile.keys.count(place.sector))
            return "[keys] 缺少扇区" + std::to_string(place.sector) + "的密钥";
    }
    return {};
}

// Keys are secrets: a profile holding them must be kept from other users.
std::string CheckKeyPermissions(const CardProfile& profile)
{
    struct stat status {};
    if (profile.keys.empty() || ::stat(profile.file.c_str(), &status) != 0)
        return {};
    if (status.st_mode & (S_IROTH | S_IWOTH))
        return "文件含密钥，却允许其他用户读写（应为 root:kavindo 0640）";
    return {};
}

std::string ReadProfile(std::istream& in, CardProfile& profile)
{
    for (const Entry& entry : ReadEntries(in)) {
        if (std::string problem = ReadEntry(entry, profile); !problem.empty())
            return problem;
    }
    if (std::string problem = CheckKeyPermissions(profile); !problem.empty())
        return problem;
    return CheckClassicLayout(profile);
}

} // namespace

CardProfile::~CardProfile()
{
    for (auto& [sector, key] : keys)
        std::fill(key.bytes.begin(), key.bytes.end(), std::uint8_t{0});
}

CardProfile LoadCardProfile(const fs::path& folder)
{
    CardProfile profile;
    const fs::path file = folder / kProfileName;
    std::ifstream in(file);
    if (!in) {
        if (fs::exists(file))
            profile.error = "卡片档案 " + file.string() + " 无法读取";
        return profile;
    }
    return ReadCardProfile(in, file);
}

CardProfile ReadCardProfile(std::istream& in, const fs::path& file)
{
    CardProfile profile;
    profile.file = file;
    if (std::string problem = ReadProfile(in, profile); !problem.empty()) {
        profile.error = "卡片档案 " + file.string() + " " + problem;
        profile.keys.clear();
    }
    return profile;
}

fs::path SettingsFolder()
{
    const char* configured = std::getenv("KAVINDO_SYSTEM_DIR");
    return configured && *configured ? fs::path(configured) : fs::path("/etc/kavindo");
}

const char* FieldName(Field field)
{
    switch (field) {
    case Field::CustomerID: return "CustomerID";
    case Field::CardNo: return "CardNo";
    case Field::CardStatus: return "CardStatus";
    case Field::Name: return "Name";
    case Field::OutID: return "OutID";
    case Field::IDCardNo: return "IDCardNo";
    case Field::Barcode: return "Barcode";
    case Field::MedicalType: return "MedicalType";
    case Field::IdentFlag: return "IdentFlag";
    }
    return "";
}

bool IsTextField(Field field)
{
    return field == Field::Name || field == Field::OutID || field == Field::IDCardNo || field == Field::Barcode;
}

} // namespace trelmo
