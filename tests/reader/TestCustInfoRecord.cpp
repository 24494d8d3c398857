// The record a reader library fills, read back by the program: a library
// (the site's own) that fills a text to its capacity without a terminator
// must not have the next text, or what lies past the area, read with it.
#include "reader/CustInfoRecord.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace kavindo {
namespace {

struct FilledText {
    char* RWD_CUSTINFO::*field;
    std::size_t capacity;
    char fill;
};

TEST(CustInfoRecordTest, TextsFilledWithoutTerminatorsReadAsTheirCapacityOnly)
{
    const FilledText texts[] = {
        {&RWD_CUSTINFO::CardText, RWD_CARDTEXT_SIZE, 'C'}, {&RWD_CUSTINFO::Name, RWD_NAME_SIZE, 'N'},
        {&RWD_CUSTINFO::OutID, RWD_OUTID_SIZE, 'O'},       {&RWD_CUSTINFO::IDCardNo, RWD_IDCARDNO_SIZE, 'I'},
        {&RWD_CUSTINFO::Barcode, RWD_BARCODE_SIZE, 'B'},   {&RWD_CUSTINFO::Text168, 11, 'T'},
        {&RWD_CUSTINFO::ErrorText, RWD_ERRORTEXT_SIZE, 'E'},
    };
    CustInfoRecord record;
    // What such a library does: every byte of the area written, no terminator anywhere.
    std::memset(record.get()->CardText, 'x', RWD_CUSTINFO_TEXT_AREA);
    for (const FilledText& text : texts)
        std::memset(record.get()->*text.field, text.fill, text.capacity);
    for (const FilledText& text : texts)
        EXPECT_EQ(record.text(text.field), std::string(text.capacity, text.fill)) << text.fill;
}

TEST(CustInfoRecordTest, TextsEndAtTheirTerminatorAndAResetEmptiesThem)
{
    CustInfoRecord record;
    std::strcpy(record.get()->Name, "张三");
    std::strcpy(record.get()->ErrorText, "卡片校验错");
    EXPECT_EQ(record.text(&RWD_CUSTINFO::Name), "张三");
    EXPECT_EQ(record.text(&RWD_CUSTINFO::ErrorText), "卡片校验错");
    EXPECT_EQ(record.text(&RWD_CUSTINFO::OutID), "");
    record.reset();
    EXPECT_EQ(record.text(&RWD_CUSTINFO::Name), "");
    EXPECT_EQ(record.text(&RWD_CUSTINFO::ErrorText), "");
}

} // namespace
} // namespace kavindo
