// The crash report of the test executables. It runs on the crashing thread, inside the exception
// dispatch, in a process whose heap, C runtime or loader state the fault may have broken: so it
// formats into a buffer on its own stack and writes with WriteFile, allocates nothing, takes no
// lock of the C runtime, and reads stack memory only inside the thread's own stack.
#include "support/CrashReport.h"

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace TestSupport
{
namespace
{
constexpr int noteCount = 4;
std::atomic<const char*> s_notes[noteCount];
std::atomic<int> s_nextNote{0};
// A fault inside the report itself ends the process at once instead of reporting again.
std::atomic<bool> s_reporting{false};

constexpr int frameCount = 16;

// Text gathered on the stack and written to stderr in one piece.
class CReport
{
public:
    CReport& operator<<(const char* text)
    {
        while (text != nullptr && *text != '\0' && m_size < sizeof(m_text))
            m_text[m_size++] = *text++;
        return *this;
    }
    // With as many digits as an address has, or as given.
    CReport& Hex(std::uint64_t value, int width = sizeof(void*) * 2)
    {
        char digits[19] = "0x";
        int count = 2;
        for (int shift = width * 4 - 4; shift >= 0; shift -= 4)
            digits[count++] = "0123456789ABCDEF"[(value >> shift) & 0xF];
        digits[count] = '\0';
        return *this << digits;
    }
    CReport& Decimal(std::uint64_t value)
    {
        char digits[21];
        int count = 0;
        do
        {
            digits[count++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value != 0);
        char text[21];
        for (int i = 0; i < count; ++i)
            text[i] = digits[count - 1 - i];
        text[count] = '\0';
        return *this << text;
    }
    void Write()
    {
        DWORD written = 0;
        WriteFile(GetStdHandle(STD_ERROR_HANDLE), m_text, static_cast<DWORD>(m_size), &written, nullptr);
        m_size = 0;
    }

private:
    char m_text[2048];
    std::size_t m_size = 0;
};

struct Module
{
    HMODULE handle = nullptr;
    const IMAGE_NT_HEADERS* headers = nullptr;
};

Module ModuleOf(std::uintptr_t address)
{
    Module module;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(address), &module.handle))
        return {};
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(module.handle);
    module.headers = reinterpret_cast<const IMAGE_NT_HEADERS*>(reinterpret_cast<const char*>(dos) + dos->e_lfanew);
    return module;
}

// True when the address lies in an executable section of a loaded module.
bool IsCode(std::uintptr_t address)
{
    const Module module = ModuleOf(address);
    if (module.headers == nullptr)
        return false;
    const std::uintptr_t offset = address - reinterpret_cast<std::uintptr_t>(module.handle);
    const IMAGE_SECTION_HEADER* section = IMAGE_FIRST_SECTION(module.headers);
    for (WORD i = 0; i < module.headers->FileHeader.NumberOfSections; ++i, ++section)
        if ((section->Characteristics & IMAGE_SCN_MEM_EXECUTE) != 0 && offset >= section->VirtualAddress &&
            offset < section->VirtualAddress + section->Misc.VirtualSize)
            return true;
    return false;
}

// "name.dll+0xOFFSET (linked at 0xADDRESS)": the linked address is what addr2line takes.
void AddPlace(CReport& report, std::uintptr_t address)
{
    report.Hex(address);
    const Module module = ModuleOf(address);
    if (module.headers == nullptr)
    {
        report << " in no module";
        return;
    }
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(module.handle, path, MAX_PATH);
    const wchar_t* name = path;
    for (DWORD i = 0; i < length; ++i)
        if (path[i] == L'\\' || path[i] == L'/')
            name = path + i + 1;
    char narrow[MAX_PATH * 3] = {};
    WideCharToMultiByte(CP_UTF8, 0, name, -1, narrow, sizeof(narrow) - 1, nullptr, nullptr);
    const std::uintptr_t offset = address - reinterpret_cast<std::uintptr_t>(module.handle);
    report << ", " << narrow << "+";
    report.Hex(offset) << " (linked at ";
    report.Hex(module.headers->OptionalHeader.ImageBase + offset) << ")";
}

struct StackRange
{
    std::uintptr_t low;
    std::uintptr_t high;
    bool Holds(std::uintptr_t address, std::size_t size) const
    {
        return address >= low && address + size <= high && address % sizeof(void*) == 0;
    }
};

// The part of this thread's stack above the caller: the report runs on the crashing thread,
// below the frames of the fault, and every page from here to the top of the stack is committed.
[[gnu::noinline]] StackRange ThreadStack()
{
    volatile char here = 0;
    const auto low = reinterpret_cast<std::uintptr_t>(&here);
    MEMORY_BASIC_INFORMATION region{};
    if (VirtualQuery(const_cast<char*>(&here), &region, sizeof(region)) == 0)
        return {low, low};
    return {low, reinterpret_cast<std::uintptr_t>(region.BaseAddress) + region.RegionSize};
}

void AddFrame(CReport& report, int index, std::uintptr_t address)
{
    report << "  #";
    report.Decimal(static_cast<std::uint64_t>(index)) << " ";
    AddPlace(report, address);
    report << "\n";
}

#if defined(_M_X64) || defined(__x86_64__)
// The frames above the fault, unwound from its context with the unwind tables of the modules.
// The first frame is the fault's own, which may lie outside any code (a call through null).
void AddStack(CReport& report, const CONTEXT& fault)
{
    const StackRange stack = ThreadStack();
    CONTEXT context = fault;
    report << "stack, unwound:\n";
    for (int index = 0; index < frameCount && (index == 0 || IsCode(context.Rip)); ++index)
    {
        AddFrame(report, index, context.Rip);
        if (!stack.Holds(context.Rsp, sizeof(DWORD64)))
            break;
        DWORD64 base = 0;
        RUNTIME_FUNCTION* function = RtlLookupFunctionEntry(context.Rip, &base, nullptr);
        if (function == nullptr)
        {
            // A leaf function, or no code: the return address is on top of the stack.
            context.Rip = *reinterpret_cast<const DWORD64*>(context.Rsp);
            context.Rsp += sizeof(DWORD64);
            continue;
        }
        void* handlerData = nullptr;
        DWORD64 establisher = 0;
        RtlVirtualUnwind(UNW_FLAG_NHANDLER, base, context.Rip, function, &context, &handlerData, &establisher, nullptr);
    }
}
#else
// Frames that keep a frame pointer are followed through the chain of saved frame pointers; as
// the optimizer leaves most frames without one, the words on the stack that look like return
// addresses (they point into code just behind a call instruction) follow, the live frames' among
// them and older ones that their calls left behind.
bool FollowsACall(std::uintptr_t address)
{
    if (!IsCode(address - 7))
        return false;
    const auto* code = reinterpret_cast<const std::uint8_t*>(address);
    if (code[-5] == 0xE8)
        return true;
    // An indirect call, FF /2, with its operand taking 0 to 5 more bytes.
    for (int length = 2; length <= 7; ++length)
        if (code[-length] == 0xFF && ((code[-length + 1] >> 3) & 7) == 2)
            return true;
    return false;
}

void AddStack(CReport& report, const CONTEXT& fault)
{
    const StackRange stack = ThreadStack();
    report << "stack, by frame pointers:\n";
    AddFrame(report, 0, fault.Eip);
    int index = 1;
    for (std::uintptr_t frame = fault.Ebp; index < frameCount && stack.Holds(frame, 2 * sizeof(DWORD)); ++index)
    {
        const auto* words = reinterpret_cast<const DWORD*>(frame);
        if (!IsCode(words[1]))
            break;
        AddFrame(report, index, words[1]);
        if (words[0] <= frame)
            break;
        frame = words[0];
    }
    report << "return addresses on the stack, older ones among them:\n";
    int found = 0;
    for (std::uintptr_t at = fault.Esp; found < frameCount && stack.Holds(at, sizeof(DWORD)) && at < fault.Esp + 4096;
         at += sizeof(DWORD))
    {
        const DWORD word = *reinterpret_cast<const DWORD*>(at);
        if (FollowsACall(word))
            AddFrame(report, found++, word);
    }
}
#endif

LONG WINAPI ReportAndEnd(EXCEPTION_POINTERS* info)
{
    if (s_reporting.exchange(true))
        TerminateProcess(GetCurrentProcess(), 3);
    const EXCEPTION_RECORD& record = *info->ExceptionRecord;
    CReport report;
    report << "\nunhandled exception ";
    report.Hex(record.ExceptionCode, 8) << " on thread ";
    report.Decimal(GetCurrentThreadId());
    if (record.ExceptionCode == EXCEPTION_ACCESS_VIOLATION && record.NumberParameters >= 2)
    {
        const ULONG_PTR kind = record.ExceptionInformation[0];
        report << (kind == 0   ? ": access violation reading "
                   : kind == 1 ? ": access violation writing "
                               : ": access violation executing ");
        report.Hex(record.ExceptionInformation[1]);
    }
    report << "\nat ";
    AddPlace(report, reinterpret_cast<std::uintptr_t>(record.ExceptionAddress));
    report << "\n";
    report.Write();
    for (const auto& note : s_notes)
        if (const char* text = note.load())
        {
            report << "during: " << text << "\n";
            report.Write();
        }
    AddStack(report, *info->ContextRecord);
    report.Write();
    TerminateProcess(GetCurrentProcess(), 3);
    return EXCEPTION_EXECUTE_HANDLER;
}
} // namespace

void InstallCrashReport()
{
    SetUnhandledExceptionFilter(ReportAndEnd);
}

void PrintOnCrash(const char* liveText)
{
    for (const auto& note : s_notes)
        if (note.load() == liveText)
            return;
    s_notes[s_nextNote.fetch_add(1) % noteCount].store(liveText);
}

// Unchecked by the undefined-behaviour checks of the test build, which would trap the write
// before it reaches the processor: it faults there, as a real fault would.
[[gnu::noinline, gnu::no_sanitize_undefined]] static void WriteThroughNull()
{
    volatile std::uintptr_t address = 0;
    *reinterpret_cast<volatile int*>(address) = 1;
}

void FaultIfAsked(const char* where)
{
    const char* asked = std::getenv("QUOLAN_TEST_FAULT");
    if (asked != nullptr && std::strcmp(asked, where) == 0)
        WriteThroughNull();
}
} // namespace TestSupport
