#include "fdt/communication/SchemaVersion.h"

#include "foundation/errors/BaseException.h"
#include "foundation/text/Conversions.h"

int SchemaVersion::Compare(const SchemaVersion& other) const
{
    return Compare(other.major, other.minor, other.release, other.build);
}

int SchemaVersion::Compare(int otherMajor, int otherMinor, int otherRelease, int otherBuild) const
{
    for (const auto& [mine, theirs] : {std::pair{major, otherMajor}, std::pair{minor, otherMinor},
                                       std::pair{release, otherRelease}, std::pair{build, otherBuild}})
    {
        if (mine != theirs)
            return mine - theirs;
    }
    return 0;
}

void SchemaVersion::Parse(std::wstring_view text)
{
    try
    {
        const auto firstPoint = text.find(L'.');
        if (firstPoint == std::wstring_view::npos)
            ThrowError(EFrameworkError::SchemaVersionError);
        major = CConversions::to_long(text.substr(0, firstPoint));

        const auto lower = text.substr(text.rfind(L'.') + 1);
        int* const parts[] = {&minor, &release, &build};
        for (std::size_t i = 0; i < std::size(parts) && i < lower.size(); ++i)
        {
            const wchar_t digit = lower[i];
            *parts[i] = (digit >= L'0' && digit <= L'9') ? digit - L'0' : 0;
        }
    }
    catch (...)
    {
        LogCurrent(L"", FormatSourceLocation());
    }
}
