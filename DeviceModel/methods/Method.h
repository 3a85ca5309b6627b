#pragma once
// A device method: its descriptive data, its abort methods, and Execute, which runs it from start
// to end on the calling thread (the command worker thread).
#include "DeviceModel/methods/BuiltInLibrary.h"
#include "DeviceModel/methods/HARTBuiltIns.h"
#include "DeviceModel/methods/MethodExceptions.h"

#include <memory>
#include <string>
#include <vector>

class CMethodEnvironment;
class CMethodVariableVM;
class CVirtualMemory;

class IMethod
{
public:
    virtual ~IMethod() = default;
    // Runs the method. Nothing escapes: every way in which the body ends becomes the run's verdict.
    virtual std::wstring Execute(const std::wstring& argument, const std::wstring& uiKey, IMethod* calling) = 0;
    // Frame's thread: cancels the run this method belongs to.
    virtual void Cancel() = 0;
    virtual IMethod* GetCallingMethod() const = 0;
    virtual IMethod* GetActiveAbortMethod() const = 0;
    // Frame's thread: to the active abort method's page, else to this method's page.
    virtual void SetResponse(const std::wstring& answer) = 0;
    virtual int GetId() const = 0;
    virtual std::wstring GetName() const = 0;
    virtual std::wstring GetLabel() const = 0;
    virtual void SetLabel(const std::wstring& label) = 0;
    virtual std::wstring GetHelp() const = 0;
    virtual void SetHelp(const std::wstring& help) = 0;
    // 0, or 3 when 20 methods are listed already (nothing is added then).
    virtual int AddAbortMethod(IMethod* method) = 0;
    virtual bool HasAbortMethods() const = 0;
    virtual bool IsEnabled() const = 0;
    virtual void SetEnabled(bool enabled) = 0;
    virtual std::wstring GetUIKey() const = 0;
    virtual bool IsRunAsAbortMethod() const = 0;
    virtual void SetRunAsAbortMethod(bool asAbortMethod) = 0;
    virtual bool HasIcon() const = 0;
    virtual std::wstring GetIcon() const = 0;
    virtual void SetIcon(const std::wstring& path) = 0;
    virtual void SetButtonText(const std::wstring& text) = 0;
    virtual std::wstring GetButtonText() const = 0;
    virtual bool HasButtonText() const = 0;
    virtual void SetShowHelpAtStart(bool show) = 0;
    virtual bool GetShowHelpAtStart() const = 0;
    // The cancellation of the top-level run that the method's current run belongs to.
    virtual CRunCancellation& GetRunCancellation() = 0;
};

class CMethodBase : public IMethod
{
public:
    static constexpr int MaxAbortMethods = 20;

    CMethodBase(CMethodEnvironment* environment, int id, std::wstring name, std::wstring label, std::wstring help,
                bool workingCopy);
    ~CMethodBase() override;
    CMethodBase(const CMethodBase&) = delete;
    CMethodBase& operator=(const CMethodBase&) = delete;

    std::wstring Execute(const std::wstring& argument, const std::wstring& uiKey, IMethod* calling) override;
    void Cancel() override;
    IMethod* GetCallingMethod() const override { return m_calling; }
    IMethod* GetActiveAbortMethod() const override;
    void SetResponse(const std::wstring& answer) override;
    int GetId() const override { return m_id; }
    std::wstring GetName() const override { return m_name; }
    std::wstring GetLabel() const override { return m_label; }
    void SetLabel(const std::wstring& label) override;
    std::wstring GetHelp() const override { return m_help; }
    void SetHelp(const std::wstring& help) override { m_help = help; }
    int AddAbortMethod(IMethod* method) override;
    bool HasAbortMethods() const override;
    bool IsEnabled() const override { return m_enabled; }
    void SetEnabled(bool enabled) override { m_enabled = enabled; }
    std::wstring GetUIKey() const override { return m_uiKey; }
    bool IsRunAsAbortMethod() const override { return m_runAsAbortMethod; }
    void SetRunAsAbortMethod(bool asAbortMethod) override { m_runAsAbortMethod = asAbortMethod; }
    bool HasIcon() const override { return m_hasIcon; }
    std::wstring GetIcon() const override { return m_icon; }
    void SetIcon(const std::wstring& path) override;
    void SetButtonText(const std::wstring& text) override;
    std::wstring GetButtonText() const override { return m_buttonText; }
    bool HasButtonText() const override { return !m_buttonText.empty(); }
    void SetShowHelpAtStart(bool show) override { m_showHelpAtStart = show; }
    bool GetShowHelpAtStart() const override { return m_showHelpAtStart; }
    CRunCancellation& GetRunCancellation() override { return *m_runCancellation; }

    // The body of a compiled method.
    virtual std::wstring Run(const std::wstring& argument, IMethod* calling);

    [[noreturn]] void MethodAbort() { throw method_abort_exception(); }
    void RemoveAbortMethod(int methodId);

protected:
    CMethodEnvironment* GetEnvironment() const { return m_environment; }
    IVirtualMemory* GetWorkingMemory() const { return m_workingMemory; }
    // The run's local variables; only while a run is in progress.
    CMethodVariableVM* GetLocalVariables() const { return m_variables.get(); }
    void SetLibrary(CBuiltInLibraryBase* library) { m_library = library; }
    CBuiltInLibraryBase& Library() const { return *m_library; }
    void SetTitleFlag(int flag) { m_titleFromButtonText = flag; }

private:
    void RunAbortMethods();
    void ShowHelpAtStart();
    void SelectVirtualMemory();
    void CreateWorkingCopy();
    void NotifyFinished() const;

    IMethod* m_activeAbortMethod = nullptr;
    IMethod* m_calling = nullptr;
    CMethodEnvironment* m_environment;
    std::wstring m_name;
    std::wstring m_label;
    std::wstring m_help;
    int m_id;
    IVirtualMemory* m_workingMemory = nullptr;
    bool m_workingCopy;
    std::unique_ptr<CVirtualMemory> m_ownedWorkingCopy;
    IVirtualMemory* m_sourceMemory = nullptr;
    std::vector<IMethod*> m_abortMethods;
    bool m_enabled = true;
    CBuiltInLibraryBase* m_library = nullptr;
    std::wstring m_uiKey;
    std::unique_ptr<CMethodVariableVM> m_variables;
    bool m_runAsAbortMethod = false;
    bool m_hasIcon = false;
    std::wstring m_icon;
    std::wstring m_buttonText;
    bool m_showHelpAtStart = true;
    int m_titleFromButtonText = 0;
    // Own for a top-level run; the calling method's for a run inside another run.
    CRunCancellation m_ownCancellation;
    CRunCancellation* m_runCancellation = &m_ownCancellation;
};

// The base of every compiled method of the family: owns the HART built-in library and the masks.
class CHARTMethodBase : public CMethodBase
{
public:
    CHARTMethodBase(CMethodEnvironment* environment, int id, std::wstring name, std::wstring label, std::wstring help,
                    bool workingCopy);
    ~CHARTMethodBase() override;

    void SetTitleFromButtonText(bool fromButtonText);

    // What the compiled bodies call.
    CHARTBuiltInLibrary& BuiltIns() const { return *m_hartLibrary; }
    CHARTBuiltInMasks& Masks() const { return *m_hartMasks; }

private:
    std::unique_ptr<CHARTBuiltInLibrary> m_hartLibrary;
    std::unique_ptr<CHARTBuiltInMasks> m_hartMasks;
};
