/*
 * Loads one language at a time from dictionary XML or from a binary file, and checks the lookups,
 * the exception messages and the attribute translation that use the texts. The last argument of a
 * load decides whether earlier texts are dropped (false) or kept where the new language has none
 * (true). Local objects keep most tests apart, but those on the process-wide texts have to clear
 * them at the end, or later tests would see them. Tests that parse XML hold a COM apartment for
 * their whole length; the binary ones need none.
 */
#include "CoreTestSupport.h"

#include "foundation/errors/BaseException.h"
#include "foundation/text/LanguageSupport.h"
#include "foundation/text/Translator.h"
#include "foundation/xml/PlainXml.h"

#include <gtest/gtest.h>

using namespace PlainXml;

namespace
{
// Each odd entry serves a check: HELLO occurs twice, ONLY_EN has no German text, EMPTY has an
// empty English one, the error text sits under other element names, and one text has no key. Loads
// name a language by lcid, which leads to the code used in the locale elements.
constexpr const wchar_t* dictionary = LR"(<LanguageDictionary>
  <languages><language lcid="1033" code="en"/><language lcid="1031" code="de"/></languages>
  <texts>
    <text key="HELLO"><locale code="en">Hello</locale><locale code="de">Hallo</locale></text>
    <text key="ONLY_EN"><locale code="en">English only</locale></text>
    <text key="EMPTY"><locale code="en"></locale><locale code="de">leer</locale></text>
    <group><entry key="ERROR_TEXT_526"><locale code="de">Kaputtes XML</locale></entry></group>
    <text key="HELLO"><locale code="en">Hello again</locale></text>
    <text><locale code="en">no key</locale></text>
  </texts>
</LanguageDictionary>)";

std::string Utf8(const wchar_t* text)
{
    // With length -1 the size includes the final NUL. The string is made one byte shorter, and the
    // second call writes that NUL onto the string's own terminator.
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(size - 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, bytes.data(), size, nullptr, nullptr);
    return bytes;
}

// The code of the CBaseException that the call throws, with its details and trace; 0 when it returns.
struct Failure
{
    std::uint16_t code = 0;
    std::wstring details, trace;
};

// Exceptions of other types are not caught and fail the calling test.
template <class Call>
Failure FailureOf(Call call)
{
    try
    {
        call();
    }
    catch (const CBaseException& error)
    {
        return {error.GetErrorCode(), error.GetDetails(), error.GetSource()};
    }
    return {};
}

void AppendWord(std::vector<unsigned char>& bytes, std::uint32_t value)
{
    // Lowest byte first: 1031 is 0x407 and becomes 07 04 00 00.
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<unsigned char>(value >> shift));
}

void AppendText(std::vector<unsigned char>& bytes, std::wstring_view text)
{
    // The length counts characters, not bytes, and leaves out the terminator written at the end.
    // The text A becomes 01 00 00 00, 41 00, 00 00.
    AppendWord(bytes, static_cast<std::uint32_t>(text.size()));
    for (const wchar_t c : text)
        bytes.insert(bytes.end(), {static_cast<unsigned char>(c), static_cast<unsigned char>(c >> 8)});
    bytes.insert(bytes.end(), {0, 0});
}
} // namespace

TEST(LanguageSupport, MissingTextsShowTheirKeyBehindThePrefix)
{
    CLanguageSupportImpl texts;
    EXPECT_EQ(texts.GetText(L"UNKNOWN_KEY"), L"##UNKNOWN_KEY");
    EXPECT_FALSE(texts.HasText(L"UNKNOWN_KEY"));
    texts.SetMissingTextPrefix(L"");
    EXPECT_EQ(texts.GetText(L"UNKNOWN_KEY"), L"UNKNOWN_KEY");
    texts.SetText(L"K", L"v");
    texts.SetText(L"K", L"w");
    EXPECT_EQ(texts.GetText(L"K"), L"w");
    // Keys are case-sensitive, so k is missing although K is set, and the emptied prefix leaves
    // the bare key.
    EXPECT_EQ(texts.GetText(L"k"), L"k");
    EXPECT_EQ(texts.GetErrorTextKey(526), L"ERROR_TEXT_526");
}

TEST(LanguageSupport, LoadsOneLanguageOfTheDictionary)
{
    ComApartment com;
    CLanguageSupportImpl texts;
    texts.SetLanguageFromString(dictionary, L"1033", false);
    EXPECT_EQ(texts.GetLanguage(), L"1033");
    EXPECT_EQ(texts.GetText(L"HELLO"), L"Hello again"); // a later entry of a key wins
    EXPECT_EQ(texts.GetText(L"ONLY_EN"), L"English only");
    // An empty text counts as present, so it is shown as nothing rather than as the key behind the
    // prefix.
    EXPECT_TRUE(texts.HasText(L"EMPTY"));
    EXPECT_EQ(texts.GetText(L"EMPTY"), L"");
    EXPECT_FALSE(texts.HasText(L"ERROR_TEXT_526"));

    texts.SetLanguageFromString(dictionary, L"1031", true);
    EXPECT_EQ(texts.GetText(L"HELLO"), L"Hallo");
    EXPECT_EQ(texts.GetText(L"ONLY_EN"), L"English only"); // kept from the previous language

    texts.SetLanguageFromString(dictionary, L"1031", false);
    EXPECT_EQ(texts.GetText(L"ONLY_EN"), L"##ONLY_EN");
    EXPECT_EQ(texts.GetText(L"ERROR_TEXT_526"), L"Kaputtes XML");
}

TEST(LanguageSupport, FailedLoadsLeaveTheTextsInPlace)
{
    ComApartment com;
    CLanguageSupportImpl texts;
    texts.SetLanguageFromString(dictionary, L"1033", false);
    // The previous texts may go only once the new language is known to load, even though false
    // asks for replacement.
    const Failure unknown = FailureOf([&] { texts.SetLanguageFromString(dictionary, L"9999", false); });
    EXPECT_EQ(unknown.code, 520);
    EXPECT_EQ(unknown.details, L"9999");
    EXPECT_NE(unknown.trace.find(L"CLanguageSupportImpl::SetLanguageFromString ("), std::wstring::npos)
        << unknown.trace;
    // Quotes in the id must not change the lookup: it is just another unknown language, with the
    // same code as 9999.
    const Failure quote = FailureOf([&] { texts.SetLanguageFromString(dictionary, L"1033' or '1", false); });
    EXPECT_EQ(quote.code, 520);
    const Failure broken = FailureOf([&] { texts.SetLanguageFromString(L"<LanguageDictionary>", L"1033", false); });
    EXPECT_EQ(broken.code, 526);
    EXPECT_TRUE(broken.details.starts_with(L"Error #: ")) << broken.details;
    EXPECT_EQ(texts.GetText(L"HELLO"), L"Hello again");
    EXPECT_EQ(texts.GetLanguage(), L"1033");
}

TEST(LanguageSupport, LoadsAFileOnceForEachLanguage)
{
    ComApartment com;
    const ScratchFile file(L"Language.xml");
    file.Write(Utf8(dictionary));
    CLanguageSupportImpl texts;
    texts.SetLanguageFromFile(file.Path(), L"1033", false);
    EXPECT_EQ(texts.GetText(L"HELLO"), L"Hello again");
    // Marks the loaded text, so a second load of the file would show by undoing the change.
    texts.SetText(L"HELLO", L"changed");
    texts.SetLanguageFromFile(file.Path(), L"1033", false); // the same: not loaded again
    EXPECT_EQ(texts.GetText(L"HELLO"), L"changed");
    texts.SetLanguageFromFile(file.Path(), L"1031", false);
    EXPECT_EQ(texts.GetText(L"HELLO"), L"Hallo");
    // A missing XML file is reported as an XML error, whereas the binary loader passes on the
    // Windows error code.
    EXPECT_EQ(FailureOf([&] { texts.SetLanguageFromFile(file.Path() + L".missing", L"1033", false); }).code, 526);
    EXPECT_EQ(texts.GetText(L"HELLO"), L"Hallo");
}

TEST(LanguageSupport, BinaryFileKeepsEveryCompleteRecord)
{
    std::vector<unsigned char> bytes;
    AppendWord(bytes, 1031);
    AppendText(bytes, L"A");
    AppendText(bytes, L"Erster");
    AppendText(bytes, L"B");
    AppendText(bytes, L"");
    // The length up to the end of record B. Every damaged case keeps these bytes, so A and B have
    // to survive in all of them.
    const std::size_t complete = bytes.size();
    AppendText(bytes, L"C");
    AppendText(bytes, L"cut short");

    struct Case
    {
        const char* name;
        std::vector<unsigned char> bytes;
        const wchar_t* a;
        const wchar_t* b;
        const wchar_t* c;
    };
    std::vector<unsigned char> hugeKey(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(complete));
    // Claims far more characters than the 16 bytes that follow.
    AppendWord(hugeKey, 0xFFFFFFFF);
    hugeKey.insert(hugeKey.end(), 16, 0x41);
    std::vector<unsigned char> hugeText(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(complete));
    AppendText(hugeText, L"C");
    // This many characters take 2^32 bytes, which is 0 in 32-bit arithmetic, so a bounds check on
    // a wrapped size would let it pass.
    AppendWord(hugeText, 0x80000000);
    // Cutting three bytes removes the terminator and half of the last character; cutting one
    // leaves half a terminator. Two bytes past the complete part is half a length field. In each
    // case the unfinished record is dropped whole, so C shows as missing.
    const Case cases[] = {
        {"whole", bytes, L"Erster", L"", L"cut short"},
        {"text cut short", std::vector<unsigned char>(bytes.begin(), bytes.end() - 3), L"Erster", L"", L"##C"},
        {"NUL missing", std::vector<unsigned char>(bytes.begin(), bytes.end() - 1), L"Erster", L"", L"##C"},
        {"length field cut short",
         std::vector<unsigned char>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(complete) + 2),
         L"Erster", L"", L"##C"},
        {"key length beyond the file", hugeKey, L"Erster", L"", L"##C"},
        {"text length beyond the file", hugeText, L"Erster", L"", L"##C"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The same name serves every case, since the object deletes the file both before and after
        // use.
        const ScratchFile file(L"Language.bin");
        file.Write(c.bytes);
        CLanguageSupportImpl texts;
        texts.SetLanguageFromBinaryFile(file.Path(), false);
        EXPECT_EQ(texts.GetLanguage(), L"1031");
        EXPECT_EQ(texts.GetText(L"A"), c.a);
        EXPECT_EQ(texts.GetText(L"B"), c.b);
        EXPECT_EQ(texts.GetText(L"C"), c.c);
    }
}

TEST(LanguageSupport, BinaryFileThatCannotBeReadChangesNothing)
{
    CLanguageSupportImpl texts;
    texts.SetText(L"KEEP", L"kept");
    // Constructed but never written, so the path is certain not to exist.
    const ScratchFile missing(L"missing.bin");
    const Failure failure = FailureOf([&] { texts.SetLanguageFromBinaryFile(missing.Path(), false); });
    EXPECT_EQ(failure.code, ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(failure.details, L"");
    EXPECT_EQ(texts.GetText(L"KEEP"), L"kept");

    const ScratchFile tiny(L"tiny.bin");
    tiny.Write(std::vector<unsigned char>{1, 2, 3, 4});
    // Four bytes have room for the language number but for no record. That is no failure, yet
    // nothing is taken over, and the language stays empty.
    texts.SetLanguageFromBinaryFile(tiny.Path(), true);
    EXPECT_EQ(texts.GetText(L"KEEP"), L"kept");
    EXPECT_EQ(texts.GetLanguage(), L"");
}

TEST(LanguageSupport, ProcessWideTextsGiveTheExceptionsTheirMessages)
{
    ComApartment com;
    CLanguageSupport& texts = GetLanguageSupport();
    const CBaseException error(L"S", EFrameworkError::InvalidXmlFormat);
    EXPECT_EQ(error.GetMessage(), L"Invalid XML format");
    // The error was made before this load, and its message still changes, because the text is
    // looked up on each call.
    texts.SetLanguageFromString(dictionary, L"1031", false);
    EXPECT_EQ(error.GetMessage(), L"Kaputtes XML");
    EXPECT_EQ(GetLanguageText(L"HELLO"), L"Hallo");
    // Also resets the language, and gives the exceptions their English messages back.
    texts.Clear();
    EXPECT_EQ(error.GetMessage(), L"Invalid XML format");
    EXPECT_EQ(texts.GetLanguage(), L"");
}

TEST(Translator, ReplacesKeysInBracesInEveryAttributeOfTheDocument)
{
    ComApartment com;
    CLanguageSupport& texts = GetLanguageSupport();
    texts.SetText(L"HELLO", L"Hello");
    texts.SetText(L"X}{Y", L"one key");
    const XmlDocumentPtr document = ParsePlainXml(
        LR"(<Root label="{HELLO}"><Inner a="{MISSING}" b="{}" c="{" d="}" e="{A" f="A}" g="{X}{Y}" h="plain"/>)"
        LR"(<Text>{HELLO}</Text><Last label="{HELLO}"/></Root>)");
    const XmlNodePtr inner = SelectNodes(document.Get(), L"//Inner").at(0);
    // Any node of the document will do as the start: Root and Last, outside this element, are
    // translated as well.
    CTranslator().TranslateAttributeValues(inner.Get());
    struct Case
    {
        const wchar_t* xpath;
        const wchar_t* value;
    };
    // A value is translated only when it starts with { and ends with }, and everything between is
    // one key: {X}{Y} asks for X}{Y. An empty pair asks for the empty key and shows just the
    // prefix. A brace on one side only leaves the value alone, and element text is not touched.
    constexpr Case cases[] = {
        {L"/Root/@label", L"Hello"}, {L"//Inner/@a", L"##MISSING"}, {L"//Inner/@b", L"##"},
        {L"//Inner/@c", L"{"},       {L"//Inner/@d", L"}"},         {L"//Inner/@e", L"{A"},
        {L"//Inner/@f", L"A}"},      {L"//Inner/@g", L"one key"},   {L"//Inner/@h", L"plain"},
        {L"//Text", L"{HELLO}"},     {L"//Last/@label", L"Hello"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SelectText(document.Get(), c.xpath), c.value) << c.xpath;
    texts.Clear();
    EXPECT_EQ(FailureOf([] { CTranslator().TranslateAttributeValues(nullptr); }).code, 551);
}

TEST(Translator, TranslatesElementsThatDeclareADefaultNamespace)
{
    ComApartment com;
    CLanguageSupport& texts = GetLanguageSupport();
    texts.SetText(L"HELLO", L"Hello");
    const XmlDocumentPtr document =
        ParsePlainXml(LR"(<Root xmlns="urn:quolan:info" xmlns:fdt="urn:fdt" fdt:label="{HELLO}" b="{HELLO}"/>)");
    CTranslator().TranslateAttributeValues(document.Get());
    // In XPath an unprefixed name matches only elements in no namespace, so Root is found because
    // the default namespace is gone from the document, as the check for xmlns confirms. The
    // prefixed attribute keeps its namespace.
    EXPECT_EQ(SelectText(document.Get(), L"/Root/@fdt:label"), L"Hello");
    EXPECT_EQ(SelectText(document.Get(), L"/Root/@b"), L"Hello");
    EXPECT_EQ(SelectText(document.Get(), L"/Root/@*[name()='xmlns']"), std::nullopt);
    texts.Clear();
}
