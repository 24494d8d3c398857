#pragma once

#include "SimState.h"
#include "support/DeductionCard.h"
#include "deduction/ConnectionRecordStore.h"
#include "deduction/DeductionJournal.h"
#include "deduction/JournalForwarder.h"
#include "deduction/PurseDeduction.h"
#include "deduction/RecordingDeductionView.h"
#include "trelmo.h"
#include "lookup/DatabaseAccess.h"
#include "lookup/LookupFixture.h"

#include <QSqlRecord>

#include <memory>
#include <vector>

namespace kavindo::test {

// One stored row of Rec_Cust_Acc, with the columns that differ between records.
struct StoredRecord {
    int walletType;
    int oddFare;
    int opFare;
    int opCount;
    bool operator==(const StoredRecord&) const = default;
};

inline void PrintTo(const StoredRecord& r, std::ostream* os)
{
    *os << "{wallet " << r.walletType << ", odd " << r.oddFare << ", op " << r.opFare << ", count " << r.opCount
        << "}";
}

// The simulated reader with a state folder of its own and the reader opened as
// the reader thread leaves it, the identity database on the test's engine, and
// the deduction as the dialog owns it.
class DeductionTest : public LookupTest {
protected:
    void SetUp() override
    {
        LookupTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_EQ(RWD_Open(), 0);
        m_settings.TermID = 12;
        useConnection();
    }
    // The deduction as the dialog owns it, its records going from a journal
    // of the test's own to m_connection.
    void useConnection()
    {
        m_deduction.reset();
        m_forwarder.reset();
        m_journal.reset(); // the file is the program's own while it is open
        m_records = std::make_unique<ConnectionRecordStore>(*m_connection);
        m_journal = std::make_unique<DeductionJournal>(m_journalDir.path() / "Deductions.journal");
        m_forwarder = std::make_unique<JournalForwarder>(*m_journal, *m_records);
        m_deduction = std::make_unique<PurseDeduction>(m_view, *m_journal, *m_forwarder, m_settings);
    }

    void TearDown() override
    {
        RWD_Close();
        LookupTest::TearDown();
    }

    static trelmo::SimCard Card()
    {
        trelmo::SimCard card = DeductionCard(1000);
        card.seq = 3;
        card.amount = 2500;
        card.name = "张三";
        card.outid = "S2024001";
        return card;
    }

    void place(const trelmo::SimCard& card) { trelmo::SaveCard(m_stateDir.path(), card); }
    trelmo::SimCard cardOnReader() const { return *trelmo::LoadCard(m_stateDir.path()); }

    // The deduction dialog's way: read, then deduct what is in the amount box.
    int readAndDeduct(const std::string& amount)
    {
        if (m_deduction->ReadCard() != 1)
            return -1;
        m_view.messages.clear();
        m_deduction->AmountText = amount;
        return m_deduction->Deduct();
    }

    std::vector<StoredRecord> records()
    {
        std::vector<StoredRecord> rows;
        QSqlQuery query(m_connection->database());
        EXPECT_TRUE(query.exec(QStringLiteral(
            "SELECT WalletType, OddFare, OpFare, OpCount FROM Rec_Cust_Acc ORDER BY SamTradeNo")))
            << query.lastError().text().toStdString();
        while (query.next())
            rows.push_back({query.value(0).toInt(), query.value(1).toInt(), query.value(2).toInt(),
                            query.value(3).toInt()});
        return rows;
    }

    // All columns of the rows, ordered by trade number.
    std::vector<QSqlRecord> fullRecords()
    {
        std::vector<QSqlRecord> rows;
        QSqlQuery query(m_connection->database());
        EXPECT_TRUE(query.exec(QStringLiteral("SELECT * FROM Rec_Cust_Acc ORDER BY SamTradeNo")));
        while (query.next())
            rows.push_back(query.record());
        return rows;
    }

    std::vector<RecordingDeductionView::Message> messages() const { return m_view.messages; }

    TempDir m_stateDir;
    ScopedEnv m_stateEnv{"TRELMO_SIM_DIR", m_stateDir.path().string()};
    RecordingDeductionView m_view;
    TempDir m_journalDir;
    std::unique_ptr<ConnectionRecordStore> m_records;
    std::unique_ptr<DeductionJournal> m_journal;
    std::unique_ptr<JournalForwarder> m_forwarder;
    std::unique_ptr<PurseDeduction> m_deduction;
};

} // namespace kavindo::test
