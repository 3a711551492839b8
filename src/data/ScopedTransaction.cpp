/*
 * Ties a database transaction to a C++ scope; m_active is true from a successful begin until
 * commit or rollback ends it, and makes later calls do nothing.
 */
#include "ScopedTransaction.h"

#include <QDebug>

ScopedTransaction::ScopedTransaction(const QSqlDatabase &base)
    : m_base(base)
{
    m_active = m_base.transaction();
    if (!m_active)
        m_error = m_base.lastError();
}

ScopedTransaction::~ScopedTransaction()
{
    rollback();
}

bool ScopedTransaction::commit()
{
    if (!m_active)
        return false;
    if (!m_base.commit()) {
        m_error = m_base.lastError();
        return false;
    }
    m_active = false;
    return true;
}

void ScopedTransaction::rollback()
{
    if (!m_active)
        return;
    // Cleared first, so the destructor does not repeat a failed rollback.
    m_active = false;
    if (!m_base.rollback()) {
        m_error = m_base.lastError();
        qWarning() << "Rollback failed:" << m_error.text();
    }
}
