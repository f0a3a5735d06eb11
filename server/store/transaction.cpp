#include "transaction.h"

Transaction::Transaction(Transactional &target) : m_target(target), m_begun(target.begin()) {}

Transaction::~Transaction()
{
    // Without a successful begin there is nothing of ours to undo.
    if (m_begun && !m_committed)
        m_target.rollback();
}

bool Transaction::commit()
{
    if (!m_begun || m_committed)
        return false;
    m_committed = m_target.commit();
    return m_committed;
}
