/*
 * Creates, extends and reports the server's error object. ThrowError and the constructors turn a
 * code, a message, a COM error, a standard exception or an adapter into one form: code, details
 * and a trace. On the way up, Rethrow and AddSource put further locations in front of that trace.
 * The message text for a code is looked up only when GetMessage runs, so the result depends on the
 * texts registered at that moment. Format and ReportComError, at the end of the path, turn the
 * object into log text or COM error information.
 */
#include "foundation/errors/BaseException.h"

#include "foundation/errors/ErrorServices.h"
#include "foundation/errors/ErrorTexts.h"
#include "foundation/errors/NarrowText.h"
#include "foundation/errors/WideText.h"

#include <oleauto.h>
#include <wrl/client.h>

using Microsoft::WRL::ComPtr;
using quolan::errors_detail::ToText;

namespace
{
// The compiler names a function with its return type and parameters ("HRESULT CDTMBase::_Config(BSTR,
// VARIANT_BOOL*)"); a source location shows the qualified name alone. Inside a lambda that is the
// enclosing function's name.
std::string_view QualifiedName(std::string_view signature)
{
    constexpr std::string_view anonymous = "(anonymous namespace)";
    std::size_t nameStart = 0;
    int depth = 0;
    for (std::size_t i = 0; i < signature.size(); ++i)
    {
        // Skipped as a unit: its blank would otherwise move nameStart and its parenthesis would
        // end the name too early.
        if (signature.substr(i).starts_with(anonymous))
        {
            i += anonymous.size() - 1;
            continue;
        }
        const char c = signature[i];
        // Inside template arguments, blanks and parentheses belong to the name, so they count only
        // at depth 0. In "HRESULT CDTMBase::_Config(BSTR)" the blank sets nameStart to 8 and the
        // parenthesis at 25 ends a name of 17 characters.
        if (c == '<')
            ++depth;
        else if (c == '>' && depth > 0)
            --depth;
        else if (c == ' ' && depth == 0)
            nameStart = i + 1;
        else if (c == '(' && depth == 0)
        {
            // The first "()" of a call operator is part of its name; the next parenthesis opens
            // the parameters.
            if (signature.substr(0, i).ends_with("operator") && signature.substr(i).starts_with("()"))
            {
                ++i;
                continue;
            }
            return signature.substr(nameStart, i - nameStart);
        }
    }
    return signature.substr(nameStart);
}
} // namespace

IBaseExceptionAdapter::~IBaseExceptionAdapter() = default;

std::wstring FormatSourceLocation(std::string_view function, std::string_view file, unsigned line)
{
    return FromNarrowText(function) + L" (" + FromNarrowText(file) + L":" + std::to_wstring(line) + L")";
}

std::wstring FormatSourceLocation(const std::source_location& where)
{
    return FormatSourceLocation(QualifiedName(where.function_name()), where.file_name(), where.line());
}

std::wstring FormatComError(const _com_error& error)
{
    const wchar_t* message = error.ErrorMessage();
    // The null check matters because building a std::wstring from a null pointer is undefined.
    return L"Report:\nDescription: " + ToText(error.Description()) + L"\nError Message: " +
           (message ? std::wstring(message) : std::wstring()) + L"\nSource: " + ToText(error.Source()) + L"\n";
}

CBaseException::CBaseException(std::wstring source, std::uint16_t code, std::wstring details)
    : m_source(std::move(source)), m_details(std::move(details)), m_code(code), m_set(true)
{}

CBaseException::CBaseException(std::wstring source, std::wstring message, std::wstring details)
    : m_source(std::move(source)), m_details(std::move(details)), m_message(std::move(message)), m_code(512),
      m_set(true)
{}

CBaseException::CBaseException(std::wstring source, const _com_error& error)
    : CBaseException(std::move(source), EFrameworkError::ComWrapperException, FormatComError(error))
{}

CBaseException::CBaseException(std::wstring source, const std::exception& error)
    : CBaseException(std::move(source), EFrameworkError::StandardException, FromNarrowText(error.what()))
{}

// Copies code, message and details from `inner`, which itself stays unchanged.
CBaseException::CBaseException(std::wstring source, const CBaseException& inner) : CBaseException(inner)
{
    AddSource(source);
}

// Delegates with an empty source, so `source` becomes the only trace line.
CBaseException::CBaseException(std::wstring source, const IBaseExceptionAdapter& adapter)
    : CBaseException({}, adapter.GetErrorCode(), adapter.GetDetails())
{
    AddSource(source);
}

std::wstring CBaseException::GetErrorTextKey() const
{
    return ErrorTextKey(m_code);
}

std::wstring CBaseException::GetMessage() const
{
    // Code 512 has its text in the object itself; every other code is looked up, registered texts
    // before the built-in ones.
    if (m_code == static_cast<std::uint16_t>(EFrameworkError::NotSpecified))
        return m_message;
    const std::wstring key = GetErrorTextKey();
    if (const IErrorMessageTexts* texts = GetRegisteredErrorMessageTexts(); texts && texts->HasText(key))
        return texts->GetText(key);
    return GetErrorTexts().GetText(m_code);
}

void CBaseException::Rethrow(const std::wstring& source) const
{
    // The copy is a plain CBaseException, so a derived class keeps its type and its GetMessage
    // only by overriding this method.
    CBaseException copy(*this);
    copy.AddSource(source);
    throw copy;
}

// The trace holds one location per line, newest first; an empty location adds no line.
void CBaseException::AddSource(const std::wstring& source)
{
    if (source.empty())
        return;
    // Adding "B" to a trace "A" gives "B", a line break, then "A".
    m_source = m_source.empty() ? source : source + L"\n" + m_source;
}

// One pass over the pattern: the first "%m", "%d" and "%s" each take their text once, and a text
// that was put in is never searched again (a "%d" inside the message stays as it is).
std::wstring CBaseException::Format(std::wstring pattern) const
{
    struct Placeholder
    {
        wchar_t letter;
        std::wstring text;
        bool used = false;
    };
    Placeholder placeholders[] = {{L'm', GetMessage()}, {L'd', m_details}, {L's', m_source}};
    std::wstring result;
    for (std::size_t i = 0; i < pattern.size(); ++i)
    {
        Placeholder* match = nullptr;
        if (pattern[i] == L'%' && i + 1 < pattern.size())
            for (auto& placeholder : placeholders)
                if (placeholder.letter == pattern[i + 1] && !placeholder.used)
                    match = &placeholder;
        // A lone "%", an unknown letter or a repeated placeholder is copied literally: with
        // details "x", "%d %d" becomes "x %d".
        if (!match)
        {
            result += pattern[i];
            continue;
        }
        result += match->text;
        match->used = true;
        ++i;
    }
    return result;
}

HRESULT CBaseException::ReportComError(REFCLSID classId, REFIID interfaceId) const
{
    // Computed first, because the steps below are best effort and must not change the answer; code
    // 525 gives 0x8004020D.
    const HRESULT result = ToHResult();
    ComPtr<ICreateErrorInfo> info;
    if (FAILED(CreateErrorInfo(&info)))
        return result;
    info->SetGUID(interfaceId);
    LPOLESTR progId = nullptr;
    if (SUCCEEDED(ProgIDFromCLSID(classId, &progId)) && progId)
    {
        info->SetSource(progId);
        // The caller owns the ProgID text and must free it.
        CoTaskMemFree(progId);
    }
    // A local copy, since SetDescription takes a non-const pointer.
    std::wstring description = GetMessage();
    info->SetDescription(description.data());
    ComPtr<IErrorInfo> errorInfo;
    if (SUCCEEDED(info.As(&errorInfo)))
        SetErrorInfo(0, errorInfo.Get());
    return result;
}

void ThrowError(EFrameworkError code, std::wstring details, const std::source_location& where)
{
    // `where` defaults at the call site, so the trace starts with the caller's location.
    throw CBaseException(FormatSourceLocation(where), code, std::move(details));
}
