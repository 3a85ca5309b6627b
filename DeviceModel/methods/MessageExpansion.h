#pragma once
// Value references inside method texts, and the assignment of numbers to device parameters.
//
// A reference is '%', a format text without '%', '{', a name and '}'. The name is an index into
// the identifier list that the method passes with the text (the value of that parameter in the
// online data set) or the name of a local variable. The format text is dropped: every value shows
// its own display text.
#include <span>
#include <string>

class CMethodEnvironment;
class ILocalVariableAccess;
class IVirtualMemory;

class CBuiltInEmbedVarBase
{
public:
    CBuiltInEmbedVarBase(CMethodEnvironment* environment, ILocalVariableAccess* variables, std::span<const int> ids)
        : m_environment(environment), m_variables(variables), m_ids(ids)
    {}
    virtual ~CBuiltInEmbedVarBase() = default;

    // Throws invalid_message_exception for a reference that does not resolve (also an index
    // outside the identifier list), CBaseException 528 for a numeric reference without environment.
    std::wstring ExpandMessage(const std::wstring& message) const;

protected:
    CMethodEnvironment* GetEnvironment() const { return m_environment; }
    ILocalVariableAccess* GetLocalVariables() const { return m_variables; }

private:
    std::wstring ParameterText(unsigned index) const;
    std::wstring VariableText(const std::wstring& name) const;

    CMethodEnvironment* m_environment;
    ILocalVariableAccess* m_variables;
    std::span<const int> m_ids;
};

// The text without one leading newline.
std::wstring StripLeadingNewLine(const std::wstring& text);
// 1 plus the number of newlines.
int CountLines(const std::wstring& text);

class CBuiltInBasicBase
{
public:
    virtual ~CBuiltInBasicBase() = default;
    virtual void Execute() {}
};

class CBuiltInValueAssign : public CBuiltInBasicBase
{
public:
    CBuiltInValueAssign(IVirtualMemory* memory, int parameterId, double value)
        : m_memory(memory), m_parameterId(parameterId), m_value(value)
    {}
    // Writes the value converted to the parameter's type under the parameter lock. Result 1 when
    // it was written; 0 when the parameter is missing, not numeric, of a type that takes no
    // number, or the value does not convert (NaN, infinite, beyond 64-bit integers).
    void Execute() override;
    int GetResult() const { return m_result; }

private:
    bool Write();

    int m_result = 0;
    IVirtualMemory* m_memory;
    int m_parameterId;
    double m_value;
};
