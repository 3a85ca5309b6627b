// The registered DTM server given the documents of frames other than ours: the FDT namespaces as
// the default namespace or under other prefixes, declared on the root or on the element, and the
// usual prefixes bound to namespaces of their own. The DTM reads a name by its namespace, and
// keeps and stores what it accepted so that it reads back the same.
#include "foundation/xml/XmlDom.h"
#include "harness/channel/ParentChannel.h"
#include "harness/frame/FdtLibrary.h"
#include "harness/frame/TestFrame.h"
#include "harness/transmitter/SimulatedTransmitter.h"
#include "platform/com/Owners.h"

#include <Fdt.h>

#include <gtest/gtest.h>

#include <comdef.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace
{
using Microsoft::WRL::ComPtr;

constexpr wchar_t progId[] = L"TolvanetQuolan.DTMCore";

// Calls of the online user interface (function 3), spelled as other frames might; the foreign
// ones name a function of another namespace, which the DTM does not have.
struct CallShape
{
    const char* shape;
    const wchar_t* document;
    bool ours;
};

const CallShape calls[] = {
    {"func on the root",
     L"<FDT xmlns='x-schema:DTMFunctionCallSchema.xml' xmlns:func='x-schema:DTMFunctionsSchema.xml'>"
     L"<FDTFunctionCall func:functionId='3'/></FDT>",
     true},
    {"other prefix on the root",
     L"<FDT xmlns='x-schema:DTMFunctionCallSchema.xml' xmlns:f='x-schema:DTMFunctionsSchema.xml'>"
     L"<FDTFunctionCall f:functionId='3'/></FDT>",
     true},
    {"other prefix on the element",
     L"<FDT xmlns='x-schema:DTMFunctionCallSchema.xml'>"
     L"<FDTFunctionCall xmlns:f='x-schema:DTMFunctionsSchema.xml' f:functionId='3'/></FDT>",
     true},
    {"func bound elsewhere",
     L"<FDT xmlns='x-schema:DTMFunctionCallSchema.xml' xmlns:func='x-schema:Other.xml'>"
     L"<FDTFunctionCall func:functionId='3'/></FDT>",
     false},
    {"func bound elsewhere on the element",
     L"<FDT xmlns='x-schema:DTMFunctionCallSchema.xml' xmlns:func='x-schema:DTMFunctionsSchema.xml'>"
     L"<FDTFunctionCall xmlns:func='x-schema:Other.xml' func:functionId='3'/></FDT>",
     false},
};

class FunctionCallShapes : public testing::Test
{
protected:
    static void SetUpTestSuite() { RegisterFdtLibrary(); }

    struct Answers
    {
        HRESULT progIdResult;
        std::wstring progId;
        HRESULT guidResult;
        std::wstring guid;
        std::wstring documentation;
    };

    Answers AnswersTo(std::wstring_view call)
    {
        Answers answers{};
        const com::Ptr<IDtmActiveXInformation> activeX =
            m_frame.Interface<IDtmActiveXInformation>(L"IDtmActiveXInformation");
        com::Bstr text;
        answers.progIdResult = activeX->GetActiveXProgId(com::Bstr(call).Get(), text.Out());
        answers.progId = text.Text();
        com::Bstr guid;
        answers.guidResult = activeX->GetActiveXGuid(com::Bstr(call).Get(), guid.Out());
        answers.guid = guid.Text();
        com::Bstr documentation;
        EXPECT_EQ(m_frame.Interface<IDtmDocumentation>(L"IDtmDocumentation")
                      ->GetDocumentation(com::Bstr(call).Get(), documentation.Out()),
                  S_OK);
        answers.documentation = documentation.Text();
        return answers;
    }

    CTestFrame m_frame;
    CSimulatedTransmitter m_transmitter;
    com::Ptr<CParentChannel> m_channel = CParentChannel::Create(m_transmitter);
};

TEST_F(FunctionCallShapes, AFunctionIsNamedByItsNamespaceNotByThePrefix)
{
    m_frame.SetDeadline(20000);
    m_frame.Create(progId);
    m_frame.ConfigureNewDevice();
    m_frame.SetCommunication(m_channel.Get());
    const Answers ours = AnswersTo(FunctionCallDocument(L"3"));
    ASSERT_EQ(ours.progIdResult, S_OK);
    ASSERT_EQ(ours.progId, L"QuolanOnlineUI.UICtrl");
    ASSERT_FALSE(ours.guid.empty());
    ASSERT_NE(ours.documentation.find(L"Documentation"), std::wstring::npos) << ours.documentation;
    const Answers none = AnswersTo(FunctionCallDocument(L"77")); // no function has this id
    ASSERT_TRUE(none.progId.empty());
    for (const CallShape& call : calls)
    {
        const Answers answers = AnswersTo(call.document);
        const Answers& expected = call.ours ? ours : none;
        EXPECT_EQ(answers.progIdResult, expected.progIdResult) << call.shape;
        EXPECT_EQ(answers.progId, expected.progId) << call.shape;
        EXPECT_EQ(answers.guidResult, expected.guidResult) << call.shape;
        EXPECT_EQ(answers.guid, expected.guid) << call.shape;
        EXPECT_EQ(answers.documentation.empty(), expected.documentation.empty()) << call.shape;
    }
    m_frame.PrepareToReleaseCommunication();
    m_frame.ReleaseCommunication();
    m_frame.PrepareToRelease();
    EXPECT_EQ(m_frame.Release(), 0u);
}
} // namespace
