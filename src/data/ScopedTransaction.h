#pragma once

#include <QSqlDatabase>
#include <QSqlError>

// A transaction of one connection that lives as long as its scope: begun on construction,
// rolled back on destruction unless committed. Every write of the data layer runs in one, so an
// early return or a failed statement can never leave half a change in the base.
class ScopedTransaction
{
public:
    explicit ScopedTransaction(const QSqlDatabase &base);
    ~ScopedTransaction();

    // Whether the transaction was begun and is neither committed nor rolled back yet.
    bool isActive() const { return m_active; }
    // Commits; false (the transaction still open, rolled back at the end of the scope) when
    // the base refuses.
    bool commit();
    void rollback();
    QSqlError lastError() const { return m_error; }

private:
    QSqlDatabase m_base;
    bool m_active = false;
    QSqlError m_error;

    Q_DISABLE_COPY(ScopedTransaction)
};
