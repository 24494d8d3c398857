#pragma once

#include "lookup/IdentityConnectionFixture.h"

#include <QDateTime>

namespace kavindo::test {

// Typed NULLs for bound parameters.
inline QVariant NullInt() { return QVariant(QMetaType::fromType<int>()); }
inline QVariant NullText() { return QVariant(QMetaType::fromType<QString>()); }
inline QVariant NullTime() { return QVariant(QMetaType::fromType<QDateTime>()); }

enum class Expiry { Yesterday, YesterdayLate, Today, TodayNoon, Tomorrow, None };

inline QVariant ExpiryValue(Expiry e)
{
    const QDate today = QDate::currentDate();
    switch (e) {
    case Expiry::Yesterday: return today.addDays(-1).startOfDay();
    case Expiry::YesterdayLate: return QDateTime(today.addDays(-1), QTime(23, 59, 59));
    case Expiry::Today: return today.startOfDay();
    case Expiry::TodayNoon: return QDateTime(today, QTime(12, 0));
    case Expiry::Tomorrow: return today.addDays(1).startOfDay();
    case Expiry::None: return NullTime();
    }
    return {};
}

// One row of a classification table: what the database and the card say, and
// what the lookup must make of it.
struct ClassCase {
    QVariant status;
    HolderStatus cardStatus;
    Expiry expiry;
    std::string_view expectedStatus;
    int expectedOutput;
};

// Connected before every test, with the photo folder's state in reach.
class LookupTest : public IdentityConnectionFixture {
protected:
    void SetUp() override
    {
        IdentityConnectionFixture::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(m_connection->ConnectDatabase()) << m_connection->lastError();
        m_tip.clear();
    }

    static QByteArray SeedPhoto(const std::string& outId)
    {
        return FileBytes(IdentityDataDir() / "photos" / (outId + ".jpg"));
    }
    QByteArray cachedPhoto(const std::string& outId) const
    {
        return QByteArray::fromStdString(ReadFile(photo(outId)));
    }
    std::size_t photoFiles() const
    {
        std::size_t n = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(m_work / "Photos"))
            ++n;
        return n;
    }
};

} // namespace kavindo::test
