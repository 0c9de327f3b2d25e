#pragma once

#include "core/display/ParamConvert.h"
#include "core/display/StringConvert.h"
#include "core/parameters/Parameter.h"
#include "engine/parameters/ParameterListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace Halvorn
{
/** What ties a widget to one parameter: its value, reset value, tag (the parameter index),
    drag settings, converters and the parameter it writes to. As the parameter's listener
    it shows every value the parameter reports.

    Message thread only. The owner registers the control on its parameter and removes it
    again before deleting it. */
class CustomControl : public ParameterListener
{
public:
    CustomControl() = default;
    ~CustomControl() override;

    /** Shows the parameter's new value; index is not looked at. */
    void parameterChanged (int index, float value) override;

    virtual void setTag (int newTag);
    virtual int getTag() const;

    virtual void setParamConvert (std::shared_ptr<ParamConvert> convert);
    /** The quantiser, or nullptr when none is held. */
    virtual ParamConvert* getParamConvert();

    virtual void setStringConvert (std::shared_ptr<StringConvert> convert);
    /** The display formatter, or nullptr when none is held. */
    virtual StringConvert* getStringConvert();

    virtual float getValue() const;
    virtual void setDefaultValue (float newDefault);
    virtual float getDefaultValue() const;

    /** Stores v, kept in [0, 1]; the base does not repaint. */
    virtual void setValue (float v);

    /** Shows or hides the widget; nothing in the base. */
    virtual void setVisible (bool shouldBeVisible);

    virtual void setSensitivity (float newSensitivity);
    virtual float getSensitivity() const;
    virtual void setZoomFactor (float newZoomFactor);
    virtual float getZoomFactor() const;

    /** Marks the value as needing a repaint, or as painted. */
    virtual void setDirty (bool dirty);
    /** True when the value differs from the one last painted. */
    virtual bool isDirty() const;

    virtual void setParameter (Parameter* newParameter);
    virtual Parameter* getParameter();

    virtual bool isZooming() const;
    virtual void setZooming (bool shouldZoom);
    virtual bool isEditing() const;
    virtual void setEditing (bool shouldEdit);

    /** Brings the value back into [0, 1]. */
    virtual void bounceValue();

protected:
    float value = 0.0f;
    float paintedValue = 0.0f;

private:
    float defaultValue = 0.0f;
    int tag = 0;
    float sensitivity = 1.0f;
    // A Shift drag moves this many times slower.
    float zoomFactor = 25.0f;
    bool zooming = false;
    bool editing = false;
    std::shared_ptr<ParamConvert> paramConvert;
    std::shared_ptr<StringConvert> stringConvert;
    Parameter* parameter = nullptr;
};

/** A parameter control with listeners for its popup click (the MIDI-learn menu). */
template <class WidgetClass>
class CustomComponent : public CustomControl
{
public:
    /** Told when the user asks for the widget's popup menu. */
    class Listener
    {
    public:
        /** control is the widget clicked. */
        virtual void popupClicked (juce::Component* control) = 0;
        virtual ~Listener() = default;
    };

    /** Adds a popup listener once; nullptr is ignored. */
    virtual void addListener (Listener* listener)
    {
        if (listener != nullptr && ! popupListeners.contains (listener))
            popupListeners.add (listener);
    }

protected:
    juce::Array<Listener*> popupListeners;
};

}
