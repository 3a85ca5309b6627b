#pragma once
// Selects queued edit-session requests of the command worker queue for removal.
#include "foundation/threads/WorkerQueue.h"

#include <string>
#include <utility>

namespace Threading
{
// Matches the requests of kind 3 (managing an edit session) with one action (the sub-kind) and,
// when asked, one key text (exact, case-sensitive; empty equals empty).
// Item offers Kind(), SubKind() and Key(), as the command request does.
template <class Item>
class CManageEditSessionPredicate final : public CPredicateBase<Item>
{
public:
    static constexpr int ManageEditSessionKind = 3;

    // Every request with the action.
    explicit CManageEditSessionPredicate(int subKind) : m_subKind(subKind) {}
    // With all false, only those whose key is the given one; with all true, every one.
    CManageEditSessionPredicate(int subKind, std::wstring key, bool all)
        : m_subKind(subKind), m_key(std::move(key)), m_matchKey(!all)
    {}

    bool operator()(const Item& item) const override
    {
        return static_cast<int>(item.Kind()) == ManageEditSessionKind &&
               static_cast<int>(item.SubKind()) == m_subKind && (!m_matchKey || item.Key() == m_key);
    }

private:
    int m_subKind;
    std::wstring m_key;
    bool m_matchKey = false;
};
} // namespace Threading
