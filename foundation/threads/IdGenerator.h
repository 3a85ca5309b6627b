#pragma once
// Numeric identifiers (observer cookies) and GUID texts (invoke ids of communication requests).
#include <atomic>
#include <cstdint>
#include <string>

// Identifiers counted up from a start value; 0 is never handed out: after 0xFFFFFFFF the
// sequence begins again at 1 (and says so in the log). Safe on every thread.
class CIdSequence
{
public:
    // The first identifier is last + 1; a fresh sequence starts with 2.
    explicit constexpr CIdSequence(std::uint32_t last = 1) : m_last(last) {}
    std::uint32_t Next();

private:
    std::atomic<std::uint32_t> m_last;
};

class CIdGenerator
{
public:
    // The next identifier of the process-wide sequence; the first one is 2.
    static std::uint32_t GetId();
    // A new GUID as 36 lower-case characters in groups 8-4-4-4-12, without braces; empty when
    // none could be made.
    static std::wstring GetGuid();
};
