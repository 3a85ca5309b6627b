/*
 * Puts a DTM between parts that a test can steer and inspect, and moves it through its states one
 * entry call at a time. Advance makes the calls a frame would make and checks the state after
 * each. The base then calls back into the family's hooks, validates through the scripted loader
 * and reports to the container, which writes to the log. Tests set the public switches before a
 * call and read the counters, labels and log after it.
 */
#pragma once
// A device family for the DTM base's entries: it accepts one device type, fills the information
// document from a fixed text, takes a tag from the frame's parameter document, and counts what
// the base asks it. With the test frame's container (harness/frame) the tests see what reaches
// the frame.
#include "BaseTestSupport.h"

#include "fdt/base/DTMBase.h"
#include "fdt/base/DTMBaseImpl.h"
#include "fdt/documents/DTMInformationDocument.h"
#include "fdt/documents/DTMParameterDocument.h"
#include "fdt/documents/DeviceType.h"
#include "foundation/xml/XMLLoader.h"
#include "harness/frame/FdtLibrary.h"
#include "harness/frame/FrameContainer.h"
#include "harness/frame/TestFrame.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace FamilyTest
{
// The same id stands as busCategory in the device type below. The two must stay equal, or the
// identification tests would lose their supported protocol.
inline constexpr wchar_t HartProtocol[] = L"036D1498-387B-11D4-86E1-00E0987270B9";

// Built once and shared by reference; a caller that needs a variant changes its own copy. The
// version name is what the family checks.
inline const std::wstring& QuolanDeviceType()
{
    static const std::wstring text =
        L"<fdt:DtmDeviceType xmlns:fdt='x-schema:FDTDataTypesSchema.xml' dtmDevTypeID='Q20'>"
        L"<fdt:VersionInformation name='Quolan 20' vendor='Orvex' version='1.2.0' date='2024-03-01'/>"
        L"<fdt:BusCategories><fdt:BusCategory busCategory='036D1498-387B-11D4-86E1-00E0987270B9' "
        L"busCategoryName='HART'><fdt:CommunicationTypeEntry communicationType='required'/>"
        L"</fdt:BusCategory></fdt:BusCategories></fdt:DtmDeviceType>";
    return text;
}

inline std::wstring Information()
{
    std::wstring deviceType = QuolanDeviceType();
    // The root element already declares the fdt prefix, so the inner declaration is cut out. The
    // search text must match exactly, leading space included; if it is not found, replace throws
    // std::out_of_range.
    deviceType.replace(deviceType.find(L" xmlns:fdt='x-schema:FDTDataTypesSchema.xml'"),
                       std::wstring_view(L" xmlns:fdt='x-schema:FDTDataTypesSchema.xml'").size(), L"");
    return L"<FDT xmlns='x-schema:DTMInformationSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><DtmInfo>"
           L"<fdt:VersionInformation name='Quolan DTM' vendor='Orvex' version='2.0' date='2024-01-01'/>"
           L"<FDTVersion major='1' minor='2'/><DtmDeviceTypes>" +
           deviceType + L"</DtmDeviceTypes></DtmInfo></FDT>";
}

// The lowest rights a test uses: observer level with both extra roles off. It is passed to Advance
// in place of the planning engineer.
inline std::wstring ObserverInformation()
{
    return L"<FDT xmlns='x-schema:FDTUserInformationSchema.xml'>"
           L"<UserInformation userLevel='observer' administrator='0' oemService='0'/></FDT>";
}

class CTestFamily : public CDTMBase
{
public:
    bool Callback_IsDeviceTypeSupported(CDeviceType& deviceType) override
    {
        return supported && deviceType.GetVerInfo_Name() == L"Quolan 20";
    }
    void Callback_FillInformationDocument(CDTMInformationDocument& document) override
    {
        document.LoadTemplate(Information());
    }
    std::wstring Callback_GetTag() override { return tag; }
    // Returns whether the tag differs from the stored one: PT-202 after PT-101 gives true, PT-101
    // again gives false. The tests see true as ValidModified and a save request.
    bool Callback_SetParameters(CDTMParameterDocument& document) override
    {
        // Counted before the refusal, so a refused call counts too. The exception leaves before
        // the tag is stored, so the old tag remains.
        ++setParametersCalls;
        if (refuseParameters)
        {
            ThrowError(EFrameworkError::ParameterDocumentRejected, L"the family refused");
        }
        const std::wstring incoming = document.GetTag();
        const bool changed = incoming != tag;
        tag = incoming;
        return changed;
    }
    std::wstring Callback_GetDeviceIdentificationInformation(CDeviceType&, const std::wstring& protocolId) override
    {
        ++identificationCalls;
        // Only a short text that names the protocol, so that a test can tell an answer from an
        // empty refusal.
        return L"<FDT protocol='" + protocolId + L"'/>";
    }

    bool supported = true;
    bool refuseParameters = false;
    std::wstring tag = L"PT-101";
    int setParametersCalls = 0;
    int identificationCalls = 0;
};

// A loader that refuses the first `refusals` validations and records every validation label.
class CScriptedLoader final : public CXMLLoader
{
public:
    // Passed on without a label record and without using up a refusal; only Validate is scripted.
    bool IsValid(std::wstring_view label, std::wstring_view xml, bool validate) override
    {
        return Real().IsValid(label, xml, validate);
    }
    void Validate(std::wstring_view label, std::wstring_view xml, bool validate) override
    {
        // Recorded before a possible refusal, so refused validations show up in the labels as
        // well.
        labels.emplace_back(label);
        if (refusals > 0)
        {
            // Must come before the throw, or the loader would go on refusing for ever. With 2 set,
            // two calls throw and the third reaches the real loader.
            --refusals;
            ThrowError(EFrameworkError::InvalidXmlFormat, L"refused by the scripted schemas");
        }
        Real().Validate(label, xml, validate);
    }
    XmlDocumentPtr LoadFromFile(std::wstring_view path, bool validate, INamespaceManager& manager) override
    {
        return Real().LoadFromFile(path, validate, manager);
    }
    XmlDocumentPtr LoadFromString(std::wstring_view xml, bool validate, INamespaceManager& manager) override
    {
        return Real().LoadFromString(xml, validate, manager);
    }
    std::wstring GetLastError() override { return Real().GetLastError(); }
    void ReleaseSchemaCache() override { Real().ReleaseSchemaCache(); }
    XmlSchemaCachePtr GetSchemaCache() override { return Real().GetSchemaCache(); }
    void SetSchemaCache(XmlSchemaCachePtr cache) override { Real().SetSchemaCache(std::move(cache)); }
    bool AddSchemas(std::wstring_view folder, std::span<const std::wstring> fileNames) override
    {
        return Real().AddSchemas(folder, fileNames);
    }
    bool AddSchemasFromFolder(std::wstring_view folder, bool includeSubFolders) override
    {
        return Real().AddSchemasFromFolder(folder, includeSubFolders);
    }
    void CheckNamespace(IXMLDOMDocument2& document, std::wstring_view namespaceUri) override
    {
        Real().CheckNamespace(document, namespaceUri);
    }
    void SetResolveExternals(bool resolve) override { Real().SetResolveExternals(resolve); }

    // Validations still to be refused. It counts itself down to zero, so a test sets it anew for
    // each round.
    int refusals = 0;
    std::vector<std::wstring> labels;

private:
    // The global loader does the real work and holds the schema cache. It must not be the scripted
    // loader itself, or the forwarding would call itself without end.
    static CXMLLoader& Real() { return GetXMLLoader(); }
};

// A family DTM in front of the test frame's container, moved through the frame's order.
class FamilyDtm : public testing::Test
{
public:
    static void SetUpTestSuite() { RegisterFdtLibrary(); }
    void SetUp() override
    {
        BaseTest::TestLogFile();
        ASSERT_TRUE(dtm.Initialize(nullptr, nullptr));
        // Swapped in before any entry is called, so the labels hold the validations from the first
        // state on.
        dtm.UseXMLLoader(loader);
    }
    // Also runs after a test that has called Terminate itself, so Terminate has to bear a second
    // call.
    void TearDown() override { dtm.Terminate(); }

    static com::Bstr Text(std::wstring_view text) { return com::Bstr(text); }

    // On from the current state along Up → NewCreated → NewEnabled → Running → Configured →
    // CommunicationSet, stopping at `target`.
    void Advance(EDTMState target, std::wstring_view userInformation = PlanningEngineerInformation())
    {
        struct Step
        {
            EDTMState from;
            EDTMState to;
            std::function<HRESULT(VARIANT_BOOL*)> call;
        };
        // The steps capture these strings by reference, so they are locals here and live until the
        // loop is done.
        const com::Bstr systemTag = Text(L"system-7");
        const com::Bstr deviceType = Text(QuolanDeviceType());
        const com::Bstr user = Text(userInformation);
        const Step steps[] = {
            {EDTMState::Up, EDTMState::NewCreated,
             [&](VARIANT_BOOL* done) {
                 *done = VARIANT_TRUE;
                 // This overload has no out flag, so the step sets the flag itself and the common
                 // check below fits it too.
                 return dtm._InitNew();
             }},
            {EDTMState::NewCreated, EDTMState::NewEnabled,
             [&](VARIANT_BOOL* done) { return dtm._Environment(systemTag.Get(), container.Get(), done); }},
            {EDTMState::NewEnabled, EDTMState::Running,
             [&](VARIANT_BOOL* done) { return dtm._InitNew(deviceType.Get(), done); }},
            {EDTMState::Running, EDTMState::Configured,
             [&](VARIANT_BOOL* done) { return dtm._Config(user.Get(), done); }},
            {EDTMState::Configured, EDTMState::CommunicationSet,
             [&](VARIANT_BOOL* done) { return dtm._SetCommunication(nullptr, done); }},
        };
        // From NewEnabled to Running, the first two rows are skipped, the third makes its call,
        // and the fourth finds the target reached and returns. The target must not lie behind the
        // current state: it would never be met, and the DTM would run on to CommunicationSet.
        for (const Step& step : steps)
        {
            if (dtm.Status().GetState() == target)
                return;
            if (dtm.Status().GetState() != step.from)
                continue;
            VARIANT_BOOL done = VARIANT_FALSE;
            ASSERT_EQ(S_OK, step.call(&done));
            ASSERT_EQ(VARIANT_TRUE, done) << static_cast<int>(step.to);
            ASSERT_EQ(step.to, dtm.Status().GetState());
        }
    }

    std::size_t Errors() const { return log.Count(L"IDtmEvents::OnErrorMessage"); }
    std::vector<std::wstring> ErrorTexts() const
    {
        std::vector<std::wstring> texts;
        // The message text is the second argument of the call; at() throws if a call was recorded
        // with fewer.
        for (const FrameCall& call : log.CallsOf(L"IDtmEvents::OnErrorMessage"))
            texts.push_back(call.arguments.at(1));
        return texts;
    }

    // The order of these members matters. The apartment comes first and so outlives the COM
    // objects below it, and the log exists before the container that is created with it.
    BaseTest::Apartment apartment;
    CFrameLog log;
    com::Ptr<CFrameContainer> container = CFrameContainer::Create(log);
    CScriptedLoader loader;
    // Last, so it is destroyed first, while the loader and the container it was given still exist.
    CTestFamily dtm;
};
} // namespace FamilyTest
