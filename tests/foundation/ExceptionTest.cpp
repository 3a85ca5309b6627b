/*
 * Checks how framework errors are built, gain a trace line at each boundary, get their message,
 * and are classified, logged or turned into an HRESULT. RecordingLog and FixedTexts put themselves
 * into process-wide registrations when constructed and put the earlier entry back when destroyed,
 * so their scope decides which calls see them. The classifying, collecting and logging functions
 * work on the exception being handled, which is why the tests call them inside a catch block.
 * Traces are lines of text with the newest boundary first, and the tests compare their beginnings
 * where a real source line number would follow.
 */
#include "foundation/errors/ErrorServices.h"
#include "foundation/errors/ErrorTexts.h"
#include "foundation/errors/FailureHandling.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace
{
// Stands in for the logger while a test runs; restores whatever was registered before.
class RecordingLog final : public IExceptionLog
{
public:
    struct Record
    {
        std::wstring context, source, message, details;
    };

    // The earlier log is read in the initializer list, before the body registers this one; in the
    // other order the object would restore itself and leave a dangling registration. Nested
    // objects have to end in reverse order, as locals do.
    explicit RecordingLog(bool enabled = true) : m_enabled(enabled), m_previous(GetRegisteredExceptionLog())
    {
        RegisterExceptionLog(this);
    }
    ~RecordingLog() { RegisterExceptionLog(m_previous); }

    bool IsErrorLogged() const override { return m_enabled; }
    // Records whatever arrives without looking at m_enabled, so a caller that skips IsErrorLogged
    // shows up as an unwanted record.
    bool LogError(std::wstring_view context, std::wstring_view source, std::wstring_view message,
                  std::wstring_view details) override
    {
        // The views are borrowed for the call, so the record keeps copies that the test can read
        // later.
        records.push_back({std::wstring(context), std::wstring(source), std::wstring(message), std::wstring(details)});
        return true;
    }

    std::vector<Record> records;

private:
    bool m_enabled;
    IExceptionLog* m_previous;
};

class FixedTexts final : public IErrorMessageTexts
{
public:
    // As with the log, the earlier texts are remembered before this object takes their place.
    FixedTexts() : m_previous(GetRegisteredErrorMessageTexts()) { RegisterErrorMessageTexts(this); }
    ~FixedTexts() { RegisterErrorMessageTexts(m_previous); }
    // Only code 526 has a text here. GetText would answer any key, so a lookup that did not ask
    // HasText first would show a translated text for the timeout as well.
    bool HasText(std::wstring_view key) const override { return key == L"ERROR_TEXT_526"; }
    std::wstring GetText(std::wstring_view key) const override { return L"translated " + std::wstring(key); }

private:
    IErrorMessageTexts* m_previous;
};

class TestAdapter final : public IBaseExceptionAdapter
{
public:
    std::uint16_t GetErrorCode() const override { return 577; }
    // This source reaches the log record only; the trace of an error built from the adapter starts
    // with the source given to the constructor.
    std::wstring GetSource() const override { return L"adapter source"; }
    std::wstring GetDetails() const override { return L"adapter details"; }
};

// Gives FormatSourceLocation a static member, a call operator and a lambda to name. Each has to
// make the call itself, because the location reported is the place of the call.
struct Probe
{
    static std::wstring Member() { return FormatSourceLocation(); }
    std::wstring operator()() const { return FormatSourceLocation(); }
    static std::wstring InLambda()
    {
        // The call sits in the lambda, yet the expected name is that of the enclosing function.
        return [] { return FormatSourceLocation(); }();
    }
};

namespace inner
{
std::wstring Free()
{
    return FormatSourceLocation();
}
} // namespace inner

// The path is relative, uses forward slashes and ends with the colon before the line number.
// Moving or renaming the file means changing it here.
constexpr const wchar_t* thisFile = L"tests/foundation/ExceptionTest.cpp:";
} // namespace

TEST(BaseException, DefaultIsUnsetWithCode512AndEmptyTexts)
{
    const CBaseException error;
    EXPECT_FALSE(error.IsSet());
    EXPECT_EQ(error.GetErrorCode(), 512);
    EXPECT_EQ(error.GetSource(), L"");
    EXPECT_EQ(error.GetDetails(), L"");
    // Code 512 has the text "Not specified" in the table, but an error that was never set gives no
    // message at all.
    EXPECT_EQ(error.GetMessage(), L"");
}

TEST(BaseException, ConstructorsFillCodeTraceDetailsAndMessage)
{
    struct Case
    {
        const char* name;
        CBaseException error;
        std::uint16_t code;
        const wchar_t* source;
        const wchar_t* details;
        const wchar_t* message;
    };
    // Serves the row that wraps one error in another: code and details carry over, and the new
    // source goes on a line above the old one.
    const CBaseException inner(L"inner", EFrameworkError::InvalidXmlFormat, L"xpath");
    // Except for the row with its own text, the message follows from the code. That row keeps the
    // default code 512, and its text wins over the table's. A standard exception puts what() into
    // the details, since its message is the fixed one for 550.
    const Case cases[] = {
        {"code", CBaseException(L"S", 526, L"D"), 526, L"S", L"D", L"Invalid XML format"},
        {"enum code", CBaseException(L"S", EFrameworkError::Timeout), 565, L"S", L"", L"Timeout"},
        {"message", CBaseException(L"S", std::wstring(L"own text"), L"D"), 512, L"S", L"D", L"own text"},
        {"standard", CBaseException(L"S", std::runtime_error("what text")), 550, L"S", L"what text",
         L"Catched standard C++ exception"},
        {"inner", CBaseException(L"outer", inner), 526, L"outer\ninner", L"xpath", L"Invalid XML format"},
        {"adapter", CBaseException(L"S", TestAdapter()), 577, L"S", L"adapter details",
         L"Channel is protected and cannot be modified"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(c.error.IsSet());
        EXPECT_EQ(c.error.GetErrorCode(), c.code);
        EXPECT_EQ(c.error.GetSource(), c.source);
        EXPECT_EQ(c.error.GetDetails(), c.details);
        EXPECT_EQ(c.error.GetMessage(), c.message);
    }
}

TEST(BaseException, ComWrapperErrorKeepsItsReportAsDetails)
{
    // Built from an HRESULT alone, it carries no error information, so the description and the
    // source in the report are empty.
    const _com_error com(E_POINTER);
    const CBaseException error(L"S", com);
    EXPECT_EQ(error.GetErrorCode(), 549);
    EXPECT_EQ(error.GetMessage(), L"Catched COM wrapper exception");
    const std::wstring report = error.GetDetails();
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The text that follows comes from the system and may vary with its language, hence only the
    // frame around it is spelled out.
    EXPECT_EQ(report.rfind(L"Report:\nDescription: \nError Message: ", 0), 0u) << report;
    EXPECT_TRUE(report.ends_with(L"\nSource: \n")) << report;
    EXPECT_EQ(report, FormatComError(com));
}

TEST(BaseException, MessageComesFromLanguageTextsBeforeTheEnglishTable)
{
    const CBaseException xml(L"S", EFrameworkError::InvalidXmlFormat);
    const CBaseException timeout(L"S", EFrameworkError::Timeout);
    EXPECT_EQ(xml.GetErrorTextKey(), L"ERROR_TEXT_526");
    {
        // Lives for this block only. Both errors were made before it, so the check also shows that
        // a message is looked up when asked for, not when the error is built.
        FixedTexts texts;
        EXPECT_EQ(xml.GetMessage(), L"translated ERROR_TEXT_526");
        EXPECT_EQ(timeout.GetMessage(), L"Timeout");
    }
    // A code known to neither source gives this fixed marker instead of an exception or an empty
    // text.
    EXPECT_EQ(CBaseException(L"S", 600, L"").GetMessage(), L"_not_found_");
}

TEST(BaseException, RethrowThroughTwoBoundariesGivesThreeLinesNewestFirst)
{
    try
    {
        try
        {
            try
            {
                // Writes the oldest trace line, the place of the throw; the two handlers then put
                // middle and outer above it.
                ThrowError(EFrameworkError::ItemNotFound, L"key");
            }
            catch (...)
            {
                RethrowCurrent(L"middle");
            }
        }
        catch (const CBaseException& error)
        {
            // The exception thrown here leaves the whole inner try block and is caught by the
            // outermost handler.
            error.Rethrow(L"outer");
        }
        FAIL() << "nothing thrown";
    }
    catch (const CBaseException& error)
    {
        const std::wstring trace = error.GetSource();
        EXPECT_EQ(trace.rfind(L"outer\nmiddle\n", 0), 0u) << trace;
        // Three lines are joined by two line breaks, with none at the end. Code and details come
        // through both boundaries unchanged.
        EXPECT_EQ(std::count(trace.begin(), trace.end(), L'\n'), 2);
        EXPECT_EQ(error.GetErrorCode(), 524);
        EXPECT_EQ(error.GetDetails(), L"key");
    }
}

TEST(BaseException, FormatReplacesEachPlaceholderOnceInOnePass)
{
    struct Case
    {
        const wchar_t* message;
        const wchar_t* pattern;
        const wchar_t* expected;
    };
    // Inserted text is not scanned again, so the %d inside a message stays as it is. A second %m
    // stays too. An unknown letter or a lone percent sign is copied, and doubling is no escape: in
    // %%d the first sign is copied and %d is replaced, giving %details.
    constexpr Case cases[] = {
        {L"msg", L"%s %m %d", L"trace msg details"}, {L"msg", L"%m and %m", L"msg and %m"},
        {L"a %d b", L"%m|%d", L"a %d b|details"},    {L"msg", L"100%", L"100%"},
        {L"msg", L"%x %%d", L"%x %details"},
    };
    for (const auto& c : cases)
    {
        const CBaseException error(L"trace", std::wstring(c.message), L"details");
        EXPECT_EQ(error.Format(c.pattern), c.expected) << c.pattern;
    }
}

TEST(BaseException, SetDetailsReplacesTheDetails)
{
    CBaseException error(L"S", EFrameworkError::MissingFile, L"old");
    error.SetDetails(L"C:\\file.xml");
    EXPECT_EQ(error.GetDetails(), L"C:\\file.xml");
}

TEST(BaseException, ReportComErrorSetsTheThreadsErrorInformation)
{
    ASSERT_HRESULT_SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    const CBaseException error(L"S", EFrameworkError::GitRegistrationFailed);
    const IID someInterface = {0x12345678, 0x1234, 0x1234, {1, 2, 3, 4, 5, 6, 7, 8}};
    // The error code fills the low 16 bits of a failure HRESULT: 548 is 0x224, so the result is
    // 0x80040224.
    EXPECT_EQ(error.ReportComError(CLSID_NULL, someInterface), static_cast<HRESULT>(0x80040000u | 548));
    IErrorInfo* info = nullptr;
    // Taking the error object clears it from the thread and passes the reference to the caller,
    // which is why it is released below.
    ASSERT_EQ(GetErrorInfo(0, &info), S_OK);
    BSTR description = nullptr;
    GUID guid{};
    // The description is a new string owned by the caller, hence the SysFreeString.
    info->GetDescription(&description);
    info->GetGUID(&guid);
    EXPECT_STREQ(description, L"Interface cannot be registered to the global interface table");
    EXPECT_TRUE(IsEqualGUID(guid, someInterface));
    SysFreeString(description);
    info->Release();
    CoUninitialize();
}

TEST(ErrorTexts, TableHoldsTheSystemsTextsAndAnswersUnknownCodes)
{
    struct Case
    {
        std::uint16_t code;
        const wchar_t* text;
    };
    // The known codes run up to both ends: 512 and 585 have texts, their neighbours 511 and 586 do
    // not. The spellings are part of what is compared.
    constexpr Case cases[] = {
        {512, L"Not specified"},
        {537, L"DTM has open view(s)"},
        {549, L"Catched COM wrapper exception"},
        {550, L"Catched standard C++ exception"},
        {583, L"Call to Frame Application returned an error or was not accepted"},
        {585, L"Permission not granted due to user level"},
        {511, L"_not_found_"},
        {586, L"_not_found_"},
        {600, L"_not_found_"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetErrorTexts().GetText(c.code), c.text) << c.code;
}

TEST(ErrorTexts, AddTextInsertsAndOverwrites)
{
    // A table of its own, because adding code 600 to the shared one would break the tests that
    // expect it to be unknown.
    CDefaultErrorTextsImpl texts;
    texts.AddText(600, L"six hundred");
    texts.AddText(512, L"replaced");
    EXPECT_EQ(texts.GetText(600), L"six hundred");
    EXPECT_EQ(texts.GetText(512), L"replaced");
}

TEST(SourceLocation, NamesTheQualifiedFunctionTheFileAndTheLine)
{
    // With all parts given, the whole text can be compared; the cases below contain real line
    // numbers and are checked in pieces.
    EXPECT_EQ(FormatSourceLocation("CChannel::ConnectRequest", "dtm_server/Channel.cpp", 42),
              L"CChannel::ConnectRequest (dtm_server/Channel.cpp:42)");
    struct Case
    {
        std::wstring text;
        const wchar_t* function;
    };
    // An unnamed namespace is written as {anonymous}. The opening bracket right after the name
    // proves that no parameter list or lambda suffix follows it.
    const Case cases[] = {
        {Probe::Member(), L"{anonymous}::Probe::Member ("},
        {Probe()(), L"{anonymous}::Probe::operator() ("},
        {Probe::InLambda(), L"{anonymous}::Probe::InLambda ("},
        {inner::Free(), L"{anonymous}::inner::Free ("},
    };
    for (const auto& c : cases)
    {
        EXPECT_NE(c.text.find(thisFile), std::wstring::npos) << c.text;
        EXPECT_TRUE(c.text.starts_with(c.function)) << c.text;
    }
}

TEST(Classifier, ConvertsEachKindAsTheRethrowPatternDoes)
{
    struct Case
    {
        const char* name;
        std::function<void()> raise;
        ECaughtKind kind;
        std::uint16_t code;
        const wchar_t* errorMessage;
        const wchar_t* logSource;
        const wchar_t* logMessage;
        const wchar_t* logDetails;
    };
    // What is logged and what the error says can differ. A standard exception is logged with
    // what() as details under a general message, and an adapter's log message includes its code.
    // Log sources differ as well: a framework error and an adapter name their own, while the other
    // kinds fall back to the handler's.
    const Case cases[] = {
        {"base", [] { throw CBaseException(L"thrower", EFrameworkError::InvalidKey, L"k"); }, ECaughtKind::Base, 523,
         L"Invalid Key", L"thrower", L"Invalid Key", L"k"},
        {"text", [] { throw _bstr_t(L"plain text"); }, ECaughtKind::Text, 512, L"plain text", L"handler", L"plain text",
         L""},
        {"standard", [] { throw std::invalid_argument("Input is empty"); }, ECaughtKind::Standard, 550,
         L"Catched standard C++ exception", L"handler", L"C++ Exception", L"Input is empty"},
        {"adapter", [] { throw TestAdapter(); }, ECaughtKind::Adapter, 577,
         L"Channel is protected and cannot be modified", L"adapter source",
         L"IBaseExceptionAdapter Exception, ErrorCode=577", L"adapter details"},
        {"unknown", [] { throw 42; }, ECaughtKind::Unknown, 516, L"Unknown error", L"handler", L"Unhandled Exception",
         L""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        try
        {
            c.raise();
        }
        catch (...)
        {
            // Has to run inside the handler, as the exception is not passed but taken from the one
            // being handled.
            const CaughtException caught = ClassifyCurrentException(L"handler");
            EXPECT_EQ(caught.kind, c.kind);
            EXPECT_EQ(caught.error.GetErrorCode(), c.code);
            EXPECT_EQ(caught.error.GetMessage(), c.errorMessage);
            EXPECT_EQ(caught.logSource, c.logSource);
            EXPECT_EQ(caught.logMessage, c.logMessage);
            EXPECT_EQ(caught.logDetails, c.logDetails);
            // The error's trace starts with the handler for every kind, even where the log names
            // the thrower.
            EXPECT_TRUE(caught.error.GetSource().starts_with(L"handler"));
        }
    }
}

TEST(Classifier, ComErrorBecomes549WithItsReport)
{
    try
    {
        throw _com_error(E_OUTOFMEMORY);
    }
    catch (...)
    {
        const CaughtException caught = ClassifyCurrentException(L"handler");
        EXPECT_EQ(caught.kind, ECaughtKind::Com);
        EXPECT_EQ(caught.error.GetErrorCode(), 549);
        EXPECT_EQ(caught.logMessage, L"COM exception");
        // The report holds system text, so the log is compared with the error instead of with a
        // literal.
        EXPECT_EQ(caught.logDetails, caught.error.GetDetails());
        EXPECT_TRUE(caught.logDetails.starts_with(L"Report:\n"));
    }
}

TEST(Classifier, CollectWithAnEmptySourceAddsNoTraceLine)
{
    try
    {
        throw CBaseException(L"thrower", EFrameworkError::Timeout);
    }
    catch (...)
    {
        // Collecting returns the error without throwing, and each call starts again from the
        // exception being handled, so the second result does not build on the first. An empty
        // source adds no line, not even an empty one.
        EXPECT_EQ(CollectCurrent(L"").GetSource(), L"thrower");
        EXPECT_EQ(CollectCurrent(L"method").GetSource(), L"method\nthrower");
    }
}

TEST(Classifier, LogCurrentWritesOneLevelOneRecordAndNothingWhenFilteredOut)
{
    {
        RecordingLog log;
        try
        {
            throw std::runtime_error("boom");
        }
        catch (...)
        {
            LogCurrent(L"IDtm::Config", L"method");
        }
        ASSERT_EQ(log.records.size(), 1u);
        EXPECT_EQ(log.records[0].context, L"IDtm::Config");
        EXPECT_EQ(log.records[0].source, L"method");
        EXPECT_EQ(log.records[0].message, L"C++ Exception");
        EXPECT_EQ(log.records[0].details, L"boom");
    }
    // Registered but switched off: a record can appear here only if the logging does not ask
    // first.
    RecordingLog silent(false);
    try
    {
        throw 1;
    }
    catch (...)
    {
        LogCurrent(L"", L"method");
    }
    EXPECT_TRUE(silent.records.empty());
}

TEST(Classifier, GuardedCallTurnsWhateverEscapesIntoAnHResultAndLogsIt)
{
    RecordingLog log;
    EXPECT_EQ(GuardedCall(L"ctx", [] {}), S_OK);
    EXPECT_TRUE(log.records.empty());
    // 538 is 0x21A, giving 0x8004021A; a thrown type nobody knows becomes 516, giving 0x80040204.
    EXPECT_EQ(GuardedCall(L"ctx", [] { ThrowError(EFrameworkError::DtmBusy); }),
              static_cast<HRESULT>(0x80040000u | 538));
    EXPECT_EQ(GuardedCall(L"ctx", [] { throw 3.0; }), static_cast<HRESULT>(0x80040000u | 516));
    // Stops the test here if a record is missing, before the indexing below.
    ASSERT_EQ(log.records.size(), 2u);
    EXPECT_EQ(log.records[0].message, L"DTM is busy");
    EXPECT_EQ(log.records[1].message, L"Unhandled Exception");
    // No source was passed, so the record names a location in this file by itself.
    EXPECT_NE(log.records[1].source.find(thisFile), std::wstring::npos) << log.records[1].source;
}

TEST(Classifier, LoggingFailuresLogsWhatEscapesAndLetsNothingOut)
{
    RecordingLog log;
    // Counts how often the context is made, which should cost nothing when the body succeeds.
    int asked = 0;
    const auto tag = [&] {
        ++asked;
        return std::wstring(L"tag");
    };
    EXPECT_TRUE(LoggingFailures(tag, L"handler", [] {}));
    EXPECT_EQ(asked, 0) << "the context is made only for a record";
    EXPECT_FALSE(LoggingFailures(tag, L"handler", [] { throw std::runtime_error("boom"); }));
    // Context and source each come in two forms: the context as text or as a callable, the source
    // as text or as a source location.
    EXPECT_FALSE(LoggingFailures(L"ctx", std::source_location::current(), [] { throw 1; }));
    ASSERT_EQ(log.records.size(), 2u);
    EXPECT_EQ(log.records[0].context, L"tag");
    EXPECT_EQ(log.records[0].source, L"handler");
    EXPECT_EQ(log.records[0].message, L"C++ Exception");
    EXPECT_EQ(log.records[0].details, L"boom");
    EXPECT_EQ(log.records[1].message, L"Unhandled Exception");
    EXPECT_NE(log.records[1].source.find(thisFile), std::wstring::npos) << log.records[1].source;

    // Neither a context that cannot be made nor a log that fails lets the failure out.
    const auto noTag = []() -> std::wstring { throw std::runtime_error("no tag"); };
    // The context throws while the record is being made, so the call answers false and no record
    // is added.
    EXPECT_FALSE(LoggingFailures(noTag, L"handler", [] { throw 2; }));
    class FailingLog final : public IExceptionLog
    {
    public:
        bool IsErrorLogged() const override { return true; }
        bool LogError(std::wstring_view, std::wstring_view, std::wstring_view, std::wstring_view) override
        {
            throw std::runtime_error("disk full");
        }
    } failing;
    // This class does not register itself, so it is done by hand. It is destroyed before the
    // recording log, which therefore has to be registered again first.
    RegisterExceptionLog(&failing);
    EXPECT_FALSE(LoggingFailures(L"ctx", L"handler", [] { ThrowError(EFrameworkError::Timeout); }));
    RegisterExceptionLog(&log);
    // Still the two records from before: neither the failed context nor the failing log left
    // anything here.
    EXPECT_EQ(log.records.size(), 2u);
}

TEST(Classifier, RethrowingFromAnswersTheBodyAndAddsItsSourceToWhatEscapes)
{
    // On success the body's own value passes through.
    EXPECT_EQ(RethrowingFrom(L"operation", [] { return 7; }), 7);
    try
    {
        RethrowingFrom(L"operation", [] { ThrowError(EFrameworkError::ItemNotFound, L"key"); });
        FAIL() << "nothing thrown";
    }
    catch (const CBaseException& error)
    {
        EXPECT_EQ(error.GetSource().rfind(L"operation\n", 0), 0u) << error.GetSource();
        EXPECT_EQ(error.GetErrorCode(), 524);
        EXPECT_EQ(error.GetDetails(), L"key");
    }
    try
    {
        // The source may be a callable too. A standard exception brings no trace, so the line made
        // here is the only one.
        RethrowingFrom([] { return std::wstring(L"made"); }, [] { throw std::runtime_error("boom"); });
        FAIL() << "nothing thrown";
    }
    catch (const CBaseException& error)
    {
        EXPECT_EQ(error.GetSource(), L"made");
        EXPECT_EQ(error.GetErrorCode(), 550);
        EXPECT_EQ(error.GetDetails(), L"boom");
    }
}
