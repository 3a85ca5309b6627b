#include "DeviceModel/methods/MessageExpansion.h"

#include "DeviceModel/methods/MethodEnvironment.h"
#include "DeviceModel/methods/MethodExceptions.h"
#include "DeviceModel/parameters/EnumParameter.h"
#include "DeviceModel/parameters/MethodVariableVM.h"
#include "DeviceModel/parameters/ParameterBase.h"
#include "DeviceModel/parameters/ParameterLock.h"
#include "foundation/errors/BaseException.h"
#include "foundation/text/Conversions.h"
#include "foundation/text/LanguageSupport.h"

#include <cmath>
#include <cstdint>
#include <optional>

namespace
{
std::optional<unsigned> AsIndex(const std::wstring& name)
{
    try
    {
        return CConversions::to_unsigned_int(name, 10);
    }
    catch (const std::exception&)
    {
        return std::nullopt;
    }
}
} // namespace

std::wstring CBuiltInEmbedVarBase::ExpandMessage(const std::wstring& message) const
{
    std::wstring out;
    std::size_t p = 0;
    for (;;)
    {
        const std::size_t c = message.find(L'%', p);
        const std::size_t d = c == std::wstring::npos ? c : message.find(L'{', c);
        const std::size_t e = d == std::wstring::npos ? d : message.find(L'}', d);
        if (e == std::wstring::npos)
            break;
        if (message.find(L'%', c + 1) < d)
        {
            // An ordinary percent sign: another one comes before the brace.
            out.append(message, p, c + 1 - p);
            p = c + 1;
            continue;
        }
        out.append(message, p, c - p);
        const std::wstring name = message.substr(d + 1, e - d - 1);
        if (const std::optional<unsigned> index = AsIndex(name))
            out += ParameterText(*index);
        else
            out += VariableText(name);
        p = e + 1;
    }
    out.append(message, p);
    return out;
}

std::wstring CBuiltInEmbedVarBase::ParameterText(unsigned index) const
{
    if (!m_environment)
        ThrowError(EFrameworkError::NotInitialized);
    if (index >= m_ids.size())
        throw invalid_message_exception();
    try
    {
        IParameters& parameters = m_environment->GetParameters();
        CParameterLockHold hold(parameters.GetLock());
        CPrimitiveParameter& parameter = parameters.GetVirtualMemory(OnlineDataSet).GetPrimitiveParameter(m_ids[index]);
        if (const auto* enumeration = dynamic_cast<const CEnumParameter*>(&parameter))
            return GetLanguageText(enumeration->GetValueText());
        return parameter.GetEngineeringValue();
    }
    catch (...)
    {
        throw invalid_message_exception();
    }
}

std::wstring CBuiltInEmbedVarBase::VariableText(const std::wstring& name) const
{
    CParameterBase* variable = m_variables ? m_variables->GetParameter(name) : nullptr;
    if (!variable)
        throw invalid_message_exception();
    return variable->GetEngineeringValue();
}

std::wstring StripLeadingNewLine(const std::wstring& text)
{
    return !text.empty() && text.front() == L'\n' ? text.substr(1) : text;
}

int CountLines(const std::wstring& text)
{
    int lines = 1;
    for (const wchar_t c : text)
        lines += c == L'\n';
    return lines;
}

void CBuiltInValueAssign::Execute()
{
    m_result = 0;
    if (!m_memory)
        return;
    CParameterLockHold hold(m_memory->GetLock());
    m_result = Write() ? 1 : 0;
}

bool CBuiltInValueAssign::Write()
{
    CPrimitiveParameter* parameter = nullptr;
    try
    {
        parameter = &m_memory->GetNumericParameter(m_parameterId);
    }
    catch (...)
    {
        return false;
    }
    CValueWrapper& wrapper = parameter->GetValueWrapper();
    const EValueType type = parameter->GetValueType();
    if (type == EValueType::Float)
    {
        wrapper.SetFloat(static_cast<float>(m_value));
        return true;
    }
    if (type == EValueType::Double)
    {
        wrapper.SetDouble(m_value);
        return true;
    }
    // Integers take the value truncated toward zero and cut to their width; a value that no
    // 64-bit integer holds has no such result and is refused.
    constexpr double Limit = 9223372036854775808.0; // 2^63
    const double truncated = std::trunc(m_value);
    if (!std::isfinite(truncated) || truncated >= Limit || truncated < -Limit)
        return false;
    const auto bits = static_cast<std::uint64_t>(static_cast<std::int64_t>(truncated));
    switch (type)
    {
    case EValueType::UInt8:
    case EValueType::Index8:
    case EValueType::Enum8: wrapper.SetUInt8(static_cast<std::uint8_t>(bits)); return true;
    case EValueType::UInt16:
    case EValueType::Index16:
    case EValueType::Enum16: wrapper.SetUInt16(static_cast<std::uint16_t>(bits)); return true;
    case EValueType::UInt24:
    case EValueType::UInt32:
    case EValueType::Index24:
    case EValueType::Index32:
    case EValueType::Enum24:
    case EValueType::Enum32: wrapper.SetUInt32(static_cast<std::uint32_t>(bits)); return true;
    case EValueType::Int8: wrapper.SetInt8(static_cast<std::int8_t>(bits)); return true;
    case EValueType::Int16: wrapper.SetInt16(static_cast<std::int16_t>(bits)); return true;
    case EValueType::Int24:
    case EValueType::Int32: wrapper.SetInt32(static_cast<std::int32_t>(bits)); return true;
    default: return false;
    }
}
