#pragma once
// Turning control elements of a layout description into controls. The element name selects the
// class; the element's attributes and children configure it (ControlElement.h reads them).
//
//   <GenericView viewId="7"><FdtTextControl controlId="3" tag="38" label="Tag" enabled="1">
//     <Location x="0" y="0" newRow="1" column="0"/></FdtTextControl></GenericView>
//
// The standard factory knows ten names and hands every other element to the custom factory that
// the caller passes (the edit model owns one and gives it to the controller). Both run on the
// frame's user-interface thread. A control they return belongs to the caller; its windows exist
// already, children of the view's window. A conversion that refuses an attribute raises its
// error and no control is returned.
#include "online_ui/controls/FdtControl.h"

#include <memory>

class IUIController;

class ICustomFdtControlFactory
{
public:
    virtual ~ICustomFdtControlFactory() = default;
    // Null for a node that is no element or whose name the factory does not make.
    virtual IFdtControl* CreateControl(IXMLDOMNode* element, IApplicationView* view, IUIController* controller) = 0;
};

class CFdtControlFactory
{
public:
    // The module's one standard factory.
    static CFdtControlFactory& GetInstance();

    // A new control owned by the caller, or null: for a null node, a node that is no element,
    // an image that loads no picture, and a name that neither factory makes.
    IFdtControl* CreateControl(IXMLDOMNode* element, IApplicationView* view, IUIController* controller,
                               ICustomFdtControlFactory* custom);

    // The same, owned.
    std::unique_ptr<IFdtControl> Create(IXMLDOMNode* element, IApplicationView* view, IUIController* controller,
                                        ICustomFdtControlFactory* custom)
    {
        return std::unique_ptr<IFdtControl>(CreateControl(element, view, controller, custom));
    }

    // The automatic control ids: 20000 at load, never reset; the custom factory draws on them too.
    int& AutomaticIds() { return m_nextControlId; }

private:
    int m_nextControlId = 20000;
};

// "FdtStaticControl", "FdtDatePickerControl", "FdtLEDControl", "FdtNumericControl",
// "FdtCustomComboBoxControl", "FdtLabelButtonControl", "FdtFloatBarControl";
// "FdtCustomDialogControl" gives null. Holds no data.
class CCustomControlFactory final : public ICustomFdtControlFactory
{
public:
    IFdtControl* CreateControl(IXMLDOMNode* element, IApplicationView* view, IUIController* controller) override;
};
