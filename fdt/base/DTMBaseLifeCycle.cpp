// The life-cycle entries of IDtm: the frame moves the DTM from its environment to its release.
#include "fdt/base/DTMBase.h"

#include "fdt/base/DTMBaseImpl.h"
#include "foundation/errors/BaseException.h"
#include "foundation/log/Logger.h"
#include "foundation/text/Conversions.h"
#include "foundation/text/LanguageSupport.h"
#include "foundation/xml/XmlDom.h"

namespace
{
// Walks the DTM through its life by running each frame request as a body inside FlagEntry, given
// the entry's EDTMCondition and name; the body's bool is the answer to the request. A usual path
// is Running, Configured, CommunicationSet, back to Configured, then Zombie, with Destroyed set by
// the delete request. Most bodies ask a Callback_ hook first and change the state last, so a
// refusal or exception leaves the old state standing. The release and delete entries call
// ThrowIfBusy before their hook, so a busy DTM's hook is not run.
void ThrowIfBusy(const IDTMStatus& status, std::string_view function)
{
    if (status.IsBusy())
    {
        throw CBaseException(FormatSourceLocation(function, "DTMBase", 0), EFrameworkError::DtmBusy);
    }
}
} // namespace

HRESULT CDTMBase::_Environment(BSTR systemTag, com::Ptr<IFdtContainer> container, VARIANT_BOOL* result)
{
    return FlagEntry(EDTMCondition::Environment, "CDTMBase::_Environment", result, [&] {
        Impl().SetSystemTag(XmlDom::ToText(systemTag));
        Impl().SetContainer(container.Get());
        // Has to follow SetContainer, which reads the frame's schema folder.
        LoadFrameSchemas();
        // A data set begun by the persistence _InitNew is NewCreated and becomes NewEnabled, still
        // waiting for its device type. A loaded one is ExistingCreated and goes straight to
        // Running.
        const bool fresh = Impl().GetState() == EDTMState::NewCreated;
        Impl().SetState(fresh ? EDTMState::NewEnabled : EDTMState::Running, false, {});
        return true;
    });
}

HRESULT CDTMBase::_InitNew(BSTR deviceTypeXml, VARIANT_BOOL* result)
{
    return FlagEntry(EDTMCondition::InitNew, "CDTMBase::_InitNew", result, [&] {
        const std::wstring document = XmlDom::ToText(deviceTypeXml);
        CDeviceType deviceType(document, &Status());
        if (!Callback_IsDeviceTypeSupported(deviceType))
        {
            // Built for its message but not thrown: the frame gets the text through SignalError
            // and the entry answers false, with state and stored device type unchanged.
            const CBaseException refusal(FormatSourceLocation("CDTMBase::_InitNew", "DTMBase", 0),
                                         EFrameworkError::DeviceTypeNotSupported);
            Impl().SignalError(refusal.GetMessage());
            Log(1, "CDTMBase::_InitNew", L"Device type was not accepted!", LogExcerpt(document));
            return false;
        }
        // The hook runs before the implementation takes the type, so if it throws, neither the
        // stored type nor the state changes.
        Callback_SetDeviceType(deviceType);
        Impl().SetDeviceType(deviceType);
        Impl().SetState(EDTMState::Running, false, {});
        return true;
    });
}

HRESULT CDTMBase::_Config(BSTR userInfo, VARIANT_BOOL* result)
{
    return FlagEntry(EDTMCondition::Config, "CDTMBase::_Config", result, [&] {
        Impl().SetUserInfo(XmlDom::ToText(userInfo));
        Impl().SetState(EDTMState::Configured, false, {});
        return true;
    });
}

HRESULT CDTMBase::_SetCommunication(com::Ptr<IFdtCommunication> communication, VARIANT_BOOL* result)
{
    return FlagEntry(EDTMCondition::SetCommunication, "CDTMBase::_SetCommunication", result, [&] {
        // Interface and state are in place before the hook runs, so the hook can already work with
        // the communication.
        Impl().SetCommunication(communication.Get());
        Impl().SetState(EDTMState::CommunicationSet, false, {});
        bool accepted = false;
        // An exception from the hook stops at Protect and leaves accepted false, so it is rolled
        // back just like a refusal.
        Protect([&] { accepted = Callback_SetCommunication(); });
        if (!accepted)
        {
            // Null revokes the interface stored above; the state then returns to Configured.
            Impl().SetCommunication(nullptr);
            Impl().SetState(EDTMState::Configured, false, {});
        }
        return accepted;
    });
}

HRESULT CDTMBase::_PrepareToRelease(VARIANT_BOOL* result)
{
    return FlagEntry(EDTMCondition::PrepareToRelease, "CDTMBase::_PrepareToRelease", result, [&] {
        ThrowIfBusy(Impl(), "CDTMBase::PrepareToRelease");
        if (!Callback_PrepareToRelease())
        {
            return false;
        }
        Impl().GetUIManager().Shutdown();
        // Tested before the state becomes Zombie, since afterwards the comparison could no longer
        // hold and a dirty data set would get no save request.
        if (Impl().GetState() == EDTMState::Configured)
        {
            Impl().GetPersistenceManager().RequestSaveIfDirty();
        }
        Impl().SetState(EDTMState::Zombie, false, {});
        Log(5, "CDTMBase::_PrepareToRelease", L"DTM is in zombie state");
        if (m_decoupler != nullptr)
        {
            m_decoupler->PostClose();
        }
        return true;
    });
}

HRESULT CDTMBase::_PrepareToReleaseCommunication(VARIANT_BOOL* result)
{
    return FlagEntry(EDTMCondition::PrepareToReleaseCommunication, "CDTMBase::_PrepareToReleaseCommunication", result,
                     [&] {
                         ThrowIfBusy(Impl(), "CDTMBase::_PrepareToReleaseCommunication");
                         // The hook sets this to true when the DTM will send the prepared signal
                         // itself later. Left false, the signal goes out here, before the entry
                         // returns. The state is not touched; _ReleaseCommunication changes it.
                         bool reportedLater = false;
                         if (!Callback_PrepareToReleaseCommunication(reportedLater))
                         {
                             return false;
                         }
                         if (!reportedLater)
                         {
                             Impl().SignalPreparedToReleaseCommunication();
                         }
                         return true;
                     });
}

HRESULT CDTMBase::_ReleaseCommunication(VARIANT_BOOL* result)
{
    return FlagEntry(EDTMCondition::ReleaseCommunication, "CDTMBase::_ReleaseCommunication", result, [&] {
        // On refusal the interface and the state both stay as they were.
        if (!Callback_ReleaseCommunication())
        {
            return false;
        }
        Impl().SetCommunication(nullptr);
        Impl().SetState(EDTMState::Configured, false, {});
        return true;
    });
}

HRESULT CDTMBase::_PrepareToDelete(VARIANT_BOOL* result)
{
    return FlagEntry(EDTMCondition::PrepareToDelete, "CDTMBase::_PrepareToDelete", result, [&] {
        ThrowIfBusy(Impl(), "CDTMBase::PrepareToDelete");
        if (!Callback_PrepareToDelete())
        {
            return false;
        }
        // Checked after the hook has agreed, so controls closed by the hook no longer count. One
        // still open ends the entry with OpenViews and the state is kept.
        if (Impl().GetUIManager().HasOpenControls())
        {
            throw CBaseException(FormatSourceLocation("CDTMBase::PrepareToDelete", "DTMBase", 0),
                                 EFrameworkError::OpenViews);
        }
        Impl().SetState(EDTMState::Destroyed, false, {});
        return true;
    });
}

HRESULT CDTMBase::_SetLanguage(long languageId, VARIANT_BOOL* result)
{
    return FlagEntry(EDTMCondition::SetLanguage, "CDTMBase::_SetLanguage", result, [&] {
        // The language is kept as the id's decimal text, so 1033 is compared and stored as "1033".
        const std::wstring language = CConversions::to_string(static_cast<std::int32_t>(languageId));
        if (language == Impl().GetLanguage())
        {
            return true;
        }
        try
        {
            Callback_SetLanguage(language);
        }
        catch (...)
        {
            // The hook may have loaded other texts before it failed: keep the id of the texts
            // really loaded, so that asking for the old language again is not taken as a no-op.
            const std::wstring loaded = GetLanguageSupport().GetLanguage();
            if (!loaded.empty())
            {
                Impl().SetLanguage(loaded);
            }
            throw;
        }
        // Recorded only once the hook has succeeded, and before the frame is told that the
        // functions changed.
        Impl().SetLanguage(language);
        Impl().SignalFunctionChanged();
        return true;
    });
}
