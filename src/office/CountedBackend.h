#pragma once

#include "OfficeSession.h"

#include <memory>

// The document back end of one automation object: every operation reached through it is counted
// as one call into the office (OfficeSession::documentCalls), whatever the operation asks of it.
template <typename Backend>
class CountedBackend
{
public:
    CountedBackend &operator=(std::unique_ptr<Backend> backend)
    {
        m_backend = std::move(backend);
        return *this;
    }
    explicit operator bool() const { return m_backend != nullptr; }
    Backend *operator->() const
    {
        OfficeSession::instance().countDocumentCall();
        return m_backend.get();
    }

private:
    std::unique_ptr<Backend> m_backend;
};
