#pragma once
// The English default texts of the framework error codes, the fallback of every display message.
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

class CDefaultErrorTexts
{
public:
    virtual ~CDefaultErrorTexts() = default;
    // Inserts or overwrites the text of a code.
    virtual void AddText(std::uint16_t code, std::wstring text) = 0;
    // The text of the code, or "_not_found_" for a code without one.
    virtual std::wstring GetText(std::uint16_t code) const = 0;
};

// Filled with the texts of the codes 512 to 585 at construction. Thread-safe.
class CDefaultErrorTextsImpl final : public CDefaultErrorTexts
{
public:
    CDefaultErrorTextsImpl();
    void AddText(std::uint16_t code, std::wstring text) override;
    std::wstring GetText(std::uint16_t code) const override;

private:
    mutable std::mutex m_lock;
    std::map<std::uint16_t, std::wstring> m_texts;
};

// The process-wide table, built at its first use and destroyed when the module unloads.
CDefaultErrorTexts& GetErrorTexts();
