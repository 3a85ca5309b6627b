#pragma once
// One exchange with the parent communication DTM: what was sent under which invoke id, and what
// came back (or that it was aborted).
#include <string>
#include <utility>

enum class EPendingRequestKind : int
{
    Connect = 0,
    Disconnect = 1,
    Transaction = 2,
    // A record that only says what a waiter wants: with an empty invoke id, any answer.
    Wanted = 3,
};

class CPendingRequest
{
public:
    CPendingRequest() = default;
    CPendingRequest(EPendingRequestKind kind, std::wstring invokeId, std::wstring request)
        : m_request(std::move(request)), m_invokeId(std::move(invokeId)), m_kind(kind)
    {}

    void SetResponse(std::wstring response) { m_response = std::move(response); }
    void SetAborted()
    {
        m_response.clear();
        m_aborted = true;
    }
    void SetInvokeId(std::wstring invokeId) { m_invokeId = std::move(invokeId); }
    void SetKind(EPendingRequestKind kind) { m_kind = kind; }

    const std::wstring& GetRequest() const { return m_request; }
    const std::wstring& GetResponse() const { return m_response; }
    const std::wstring& GetInvokeId() const { return m_invokeId; }
    EPendingRequestKind GetKind() const { return m_kind; }
    bool IsAborted() const { return m_aborted; }

    // Whether this record is the one that `wanted` waits for: the same invoke id, compared exactly,
    // or any record when `wanted` has no invoke id and is of the kind Wanted.
    bool Matches(const CPendingRequest& wanted) const
    {
        if (wanted.m_invokeId.empty() && wanted.m_kind == EPendingRequestKind::Wanted)
            return true;
        return m_invokeId == wanted.m_invokeId;
    }

private:
    std::wstring m_request;
    std::wstring m_response;
    std::wstring m_invokeId;
    EPendingRequestKind m_kind = EPendingRequestKind::Wanted;
    bool m_aborted = false;
};
