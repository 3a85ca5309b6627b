#include "online_ui/shell/UIEvents.h"

bool CUIEventBase::Accept(IUIEventCallback&)
{
    return false;
}

bool CTextDataSetEvent::Accept(IUIEventCallback& callback)
{
    return callback.OnTextDataSetEvent(*this);
}

bool CActionEvent::Accept(IUIEventCallback& callback)
{
    return callback.OnActionEvent(*this);
}

bool CViewRequestEvent::Accept(IUIEventCallback& callback)
{
    return callback.OnViewRequestEvent(*this);
}

bool CComboBoxSetEvent::Accept(IUIEventCallback& callback)
{
    return callback.OnComboBoxSetEvent(*this);
}

bool CBitEnumSetEvent::Accept(IUIEventCallback& callback)
{
    return callback.OnBitEnumSetEvent(*this);
}

bool CViewActivatedEvent::Accept(IUIEventCallback& callback)
{
    return callback.OnViewActivatedEvent(*this);
}

bool CGenericSetEvent::Accept(IUIEventCallback& callback)
{
    return callback.OnGenericSetEvent(*this);
}

bool COptionSetEvent::Accept(IUIEventCallback& callback)
{
    return callback.OnOptionSetEvent(*this);
}
