#pragma once
// The pages that ask for something: a value for a device parameter, a value for a local variable,
// a choice from a list; and the dictionary lookup that shows no page.
#include "DeviceModel/methods/MessageExpansion.h"
#include "DeviceModel/methods/MethodPage.h"

class CParameterBase;
class CPrimitiveParameter;
class IControlDataDescriber;

// Status of the variable pages: 0 the entered value was taken, 3 it was not.
inline constexpr int InputAccepted = 0;
inline constexpr int InputRefused = 3;

class CBuiltInGetParameterValue : public CBuiltInUIBase
{
public:
    CBuiltInGetParameterValue(std::wstring title, CPrimitiveParameter& parameter)
        : CBuiltInUIBase(std::move(title)), m_parameter(parameter)
    {}

protected:
    // Describes the parameter into ControlData, then `modified` "0".
    void BuildControlData(IControlDataDescriber* describer);
    // Response: Value with the parameter's id and display text, `clicked` "ok".
    void BuildResponse();
    CPrimitiveParameter& m_parameter;
};

class CBuiltInGetDevVarValue : public CBuiltInGetParameterValue, public CBuiltInEmbedVarBase
{
public:
    CBuiltInGetDevVarValue(std::wstring title, const std::wstring& prompt, CMethodEnvironment* environment,
                           ILocalVariableAccess* variables, std::span<const int> ids, CPrimitiveParameter& parameter);
    // Hands the answer to the parameter; nothing goes to the device.
    void Complete() override;
};

class CBuiltInGetLocalVarValue : public CBuiltInUIBase, public CBuiltInEmbedVarBase
{
public:
    CBuiltInGetLocalVarValue(std::wstring title, CMethodEnvironment* environment, ILocalVariableAccess* variables,
                             const std::wstring& prompt, std::span<const int> ids, std::wstring variableName);
    void Complete() override;

private:
    std::wstring m_name;
    CParameterBase* m_variable;
};

class CBuiltInSelectFromList : public CBuiltInUIBase, public CBuiltInEmbedVarBase
{
public:
    // `options`: the choices between semicolons; empty pieces are skipped.
    CBuiltInSelectFromList(std::wstring title, CMethodEnvironment* environment, ILocalVariableAccess* variables,
                           const std::wstring& prompt, std::span<const int> ids, const std::wstring& options);
    // The chosen position as the answer gives it (not compared with the number of choices);
    // throws for a missing, empty or malformed value.
    unsigned GetSelection() const;
};

class CBuiltInGetDictionaryString : public CBuiltInBasicBase
{
public:
    explicit CBuiltInGetDictionaryString(std::wstring key) : m_key(std::move(key)) {}
    std::wstring GetText() const;
    bool HasText() const;

private:
    std::wstring m_key;
};

// A value control for the parameter by its value type; none for types without one.
void AddParameterControl(CPageLayoutWriter& writer, int controlId, CPrimitiveParameter& parameter,
                         const std::wstring& label);
