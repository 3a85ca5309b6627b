#include "foundation/threads/IdGenerator.h"

#include "foundation/errors/BaseException.h"
#include "foundation/log/Logger.h"

#include <windows.h>

#include <objbase.h>

#include <cwctype>

std::uint32_t CIdSequence::Next()
{
    std::uint32_t last = m_last.load();
    for (;;)
    {
        const bool overflow = last == UINT32_MAX;
        if (m_last.compare_exchange_weak(last, overflow ? 1 : last + 1))
        {
            if (overflow)
            {
                GetLogger().Log(ELogLevel::LOG_LEVEL_WARNING, {}, FormatSourceLocation(), L"Id overflow -> 0", {});
            }
            return overflow ? 1 : last + 1;
        }
    }
}

std::uint32_t CIdGenerator::GetId()
{
    static constinit CIdSequence sequence;
    return sequence.Next();
}

std::wstring CIdGenerator::GetGuid()
{
    GUID guid{};
    wchar_t text[39] = {};
    if (FAILED(CoCreateGuid(&guid)) || StringFromGUID2(guid, text, 39) != 39)
    {
        return {};
    }
    std::wstring result(text + 1, 36);
    for (auto& c : result)
    {
        c = static_cast<wchar_t>(std::towlower(c));
    }
    return result;
}
