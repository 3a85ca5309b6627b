#pragma once
// An object that the persistence manager saves as an XML text and restores from one, and its
// simplest form, a persisted text.
#include <string>
#include <string_view>

class IPersistence
{
public:
    virtual ~IPersistence() = default;
    virtual void ReadFromXML(const std::wstring& xml) = 0;
    virtual std::wstring WriteToXML() const = 0;
    virtual bool IsModified() const = 0;
    virtual void ClearModified() = 0;
};

// Modified from construction. Calls from one thread at a time.
class CStringObject final : public IPersistence
{
public:
    // The text of a "StringObject" element when the text is XML holding one; otherwise the text
    // itself. Clears the modified flag.
    void ReadFromXML(const std::wstring& xml) override;
    // The value itself, not wrapped in an element.
    std::wstring WriteToXML() const override { return m_value; }
    bool IsModified() const override { return m_modified; }
    void ClearModified() override { m_modified = false; }

    const std::wstring& GetValue() const { return m_value; }
    // A different text becomes the value and sets the modified flag; an equal one changes nothing.
    void SetValue(std::wstring value);

private:
    std::wstring m_value;
    bool m_modified = true;
};
