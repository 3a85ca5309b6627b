#pragma once
// The page of a running method: one MethodPage document with the layout of a small dialog, the
// data of its main control and a prepared answer. CBuiltInUIBase sends it, waits for the answer
// or the run's cancellation, and applies the answer.
#include "DeviceModel/methods/BuiltInLibrary.h"
#include "foundation/xml/MsXml.h"

#include <cstdint>
#include <string>

// The few layout operations that method pages use, over the page's UILayoutDescription. Every
// control is appended to the current view and becomes the current control.
class CPageLayoutWriter
{
public:
    explicit CPageLayoutWriter(IXMLDOMDocument2& page);

    // View 1, single-column layout, in the first ApplicationArea (made when missing).
    void AddGenericView(std::uint32_t viewId);
    void AddCaptionControl(int controlId, const std::wstring& label);
    // The tag only when it is not empty.
    void AddStaticTextControl(int controlId, const std::wstring& tag, const std::wstring& label);
    void AddButtonControl(int controlId, const std::wstring& tag, const std::wstring& label, int actionId);
    // With an empty ChoiceCollection.
    void AddComboBoxControl(int controlId, const std::wstring& tag, const std::wstring& label);
    // The length only when greater than 0.
    void AddTextControl(int controlId, const std::wstring& tag, const std::wstring& label, int length);
    // Any other value control (FdtNumericControl, FdtDatePickerControl, ...).
    void AddControl(const wchar_t* element, int controlId, const std::wstring& tag, const std::wstring& label);
    // On the current control.
    void AddChoice(const std::wstring& caption, const std::wstring& tag);
    void AddBitEnumerator(const std::wstring& label, std::uint32_t value, const std::wstring& tooltip,
                          const std::wstring& status);
    void SetGroupType(int groupType);
    void SetOverwriteSize(int width, int height);
    void SetOverwriteLabelLines(int lines);

private:
    XmlNodePtr Append(IXMLDOMNode& parent, const wchar_t* name);
    XmlNodePtr ChildOf(IXMLDOMNode& parent, const wchar_t* name);
    void AddControlElement(const wchar_t* element, int controlId, const std::wstring& tag, const std::wstring& label);

    IXMLDOMDocument2& m_page;
    XmlNodePtr m_layout;
    XmlNodePtr m_view;
    XmlNodePtr m_control;
};

// Answer codes of the `clicked` attribute (exact comparison).
enum EAnswerCode : int
{
    AnswerCancel = 0,
    AnswerOk = 1,
    AnswerYes = 2,
    AnswerNo = 3,
    AnswerOther = 4,
};

// Lives on the stack of its library entry. Threads: built and executed on the method's thread;
// SetResponse comes from the frame's thread under the library's lock. Once sent, the page
// document is touched only under that lock (WithPage).
class CBuiltInUIBase
{
public:
    explicit CBuiltInUIBase(std::wstring title);

    virtual bool WaitsForResponse() const { return true; }
    // Applies the answer, on the method's thread after the wait.
    virtual void Complete() {}

    std::wstring GetTitle() const { return m_title; }
    std::wstring GetPageXml() const;
    // Sends, waits and completes; throws cancel_exception for a cancelled page.
    void Execute(CBuiltInLibraryBase& library);
    // Under the library's lock: takes the answer document; a text that does not load throws and
    // leaves the page unchanged.
    void SetResponse(const std::wstring& answer);
    // Whether the page took an answer already: it takes only its first valid one.
    bool HasAnswer() const { return m_answered; }
    int EvaluateAnswer() const;
    // "//Response/Value/@value" of the answer; E_POINTER when the answer has none.
    std::wstring GetAnswerValue() const;
    void SetClickedOk();
    int GetAnswerCode() const { return m_answerCode; }
    int GetStatus() const { return m_status; }

protected:
    ~CBuiltInUIBase() = default;
    IXMLDOMDocument2& Page() const;
    XmlNodePtr Select(const wchar_t* query) const;
    // The trimmed language text of the title: every page's caption.
    std::wstring CaptionText() const;
    // Runs `work` on the page under the library's lock while the page is executed, at once
    // otherwise.
    template <class Work>
    auto WithPage(Work&& work) const;
    void SetStatus(int status) { m_status = status; }
    CBuiltInLibraryBase* ExecutingLibrary() const { return m_library; }

private:
    int m_answerCode = AnswerOther;
    XmlDocumentPtr m_page;
    std::wstring m_title;
    int m_status = 3;
    bool m_answered = false;
    CBuiltInLibraryBase* m_library = nullptr;
};

template <class Work>
auto CBuiltInUIBase::WithPage(Work&& work) const
{
    if (!m_library)
        return work();
    CAutoLock hold(m_library->GetLock());
    return work();
}

// The label text of the OK and Cancel buttons.
std::wstring OkButtonText();
std::wstring CancelButtonText();
