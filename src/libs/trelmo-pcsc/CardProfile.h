#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

// What the site wrote on its cards and where, as its card profile
// (Cards.ini in the settings folder) says. Without a profile file the cards
// are read by their serial only.
namespace trelmo {

enum class Encoding { BigEndian, LittleEndian, Bcd, Ascii, Gbk };

// One field of the holder's record: its bytes start at offset in the given
// block of the sector (0 = the sector's first block) and may run on into the
// sector's next data blocks, never into its key block.
struct FieldPlace {
    int sector = 0;
    int block = 0;
    int offset = 0;
    int length = 0;
    Encoding encoding = Encoding::BigEndian;
};

// The field names of the profile, as RWD_CUSTINFO names them.
enum class Field { CustomerID, CardNo, CardStatus, Name, OutID, IDCardNo, Barcode, MedicalType, IdentFlag };

struct SectorKey {
    bool keyB = false;
    std::array<std::uint8_t, 6> bytes{};
};

struct CardProfile {
    std::filesystem::path file;   // empty: no profile file, serial only
    std::string readerName;       // part of the reader's name; empty: SetFirstRwd's index
    std::vector<std::uint8_t> beep; // the reader's own buzzer command; empty: none
    bool uidOnly = true;
    std::int32_t normalStatus = 241; // the CardStatus value the site writes on a card in use
    std::map<Field, FieldPlace> fields;
    std::map<int, SectorKey> keys;
    std::string error;            // why the profile cannot be used; empty when it can

    ~CardProfile();
};

// The profile in folder/Cards.ini. A profile with an error still names the
// reader; its cards then fail to read with that error. Keys are refused from
// a file that users outside its owner and group may read or change.
CardProfile LoadCardProfile(const std::filesystem::path& folder);
// The profile the text of file says.
CardProfile ReadCardProfile(std::istream& in, const std::filesystem::path& file);

// $KAVINDO_SYSTEM_DIR when set, else /etc/kavindo: where the program's settings are.
std::filesystem::path SettingsFolder();

const char* FieldName(Field field);
bool IsTextField(Field field);

} // namespace trelmo
