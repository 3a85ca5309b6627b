#pragma once
// The ways in which a method body ends early. CMethodBase::Execute catches every one of them.
#include <exception>
#include <string>

// The text of each exception also comes back as a narrow standard string.
class CMethodException : public std::exception
{
public:
    virtual std::string GetText() const { return what(); }
};

// The user cancelled a page, or the method run was cancelled.
class cancel_exception : public CMethodException
{
public:
    const char* what() const noexcept override { return "BuiltIn canceled!"; }
};

// The body ended itself as aborted (CMethodBase::MethodAbort).
class method_abort_exception : public CMethodException
{
public:
    const char* what() const noexcept override { return "Method aborted"; }
};

// A value reference of a method text could not be resolved.
class invalid_message_exception : public CMethodException
{
public:
    const char* what() const noexcept override { return "Input message is invalid!"; }
};

// A HART communication built-in failed. Reasons: 1 no HART command execution, 2 a status hit an
// abort mask, 3 retries exceeded, 5 the exchange or its evaluation failed.
class CBuiltInAbortException
{
public:
    CBuiltInAbortException(int reason, std::wstring message) : m_reason(reason), m_message(std::move(message)) {}
    virtual ~CBuiltInAbortException() = default;
    int GetReason() const { return m_reason; }
    const std::wstring& GetMessage() const { return m_message; }

private:
    int m_reason;
    std::wstring m_message;
};
