#pragma once

class Transaction;

/// Something that can run several writes as one: a database connection or a store over one.
/// Only a Transaction begins, commits and rolls back, so no early return can forget to.
class Transactional
{
protected:
    ~Transactional() = default;

private:
    friend class Transaction;
    virtual bool begin() = 0;
    virtual bool commit() = 0;
    virtual bool rollback() = 0;
};

/// Begins in the constructor and rolls back in the destructor unless committed, so a return
/// or an exception between the two leaves the database as it was.
class Transaction
{
public:
    explicit Transaction(Transactional &target);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    bool begun() const { return m_begun; }
    /// False when nothing was begun or the commit failed; the destructor then rolls back what
    /// was begun.
    bool commit();

private:
    Transactional &m_target;
    bool m_begun = false;
    bool m_committed = false;
};
