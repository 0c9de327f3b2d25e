/*
 * Keeps the state a widget shares with its parameter and leaves drawing and gestures to
 * subclasses. Reported values enter through parameterChanged and go to the virtual setValue, which
 * clamps them. A repaint is due when value and paintedValue differ. The converters are shared with
 * whoever else holds them, while the parameter is a plain pointer that is not owned.
 */
#include "editor/controls/CustomControl.h"

namespace Halvorn
{
CustomControl::~CustomControl()
{
    parameter = nullptr;
}

void CustomControl::parameterChanged (int, float newValue)
{
    // The call is virtual, so each widget updates its own display. setValue does not write to the
    // parameter, so a report is not echoed back.
    setValue (newValue);
}

void CustomControl::setTag (int newTag)
{
    tag = newTag;
}

int CustomControl::getTag() const
{
    return tag;
}

void CustomControl::setParamConvert (std::shared_ptr<ParamConvert> convert)
{
    paramConvert = std::move (convert);
}

ParamConvert* CustomControl::getParamConvert()
{
    return paramConvert.get();
}

void CustomControl::setStringConvert (std::shared_ptr<StringConvert> convert)
{
    stringConvert = std::move (convert);
}

StringConvert* CustomControl::getStringConvert()
{
    return stringConvert.get();
}

float CustomControl::getValue() const
{
    return value;
}

void CustomControl::setDefaultValue (float newDefault)
{
    defaultValue = newDefault;
}

float CustomControl::getDefaultValue() const
{
    return defaultValue;
}

void CustomControl::setValue (float v)
{
    value = v;
    bounceValue();
}

void CustomControl::setVisible (bool)
{
}

void CustomControl::setSensitivity (float newSensitivity)
{
    sensitivity = newSensitivity;
}

float CustomControl::getSensitivity() const
{
    return sensitivity;
}

void CustomControl::setZoomFactor (float newZoomFactor)
{
    zoomFactor = newZoomFactor;
}

float CustomControl::getZoomFactor() const
{
    return zoomFactor;
}

void CustomControl::setDirty (bool dirty)
{
    // A clamped value lies in [0, 1], so -1 differs from it and forces a repaint. Should value
    // itself be -1, 1 is used instead.
    if (dirty)
        paintedValue = value == -1.0f ? 1.0f : -1.0f;
    else
        paintedValue = value;
}

bool CustomControl::isDirty() const
{
    return value != paintedValue;
}

void CustomControl::setParameter (Parameter* newParameter)
{
    parameter = newParameter;
}

Parameter* CustomControl::getParameter()
{
    return parameter;
}

bool CustomControl::isZooming() const
{
    return zooming;
}

void CustomControl::setZooming (bool shouldZoom)
{
    zooming = shouldZoom;
}

bool CustomControl::isEditing() const
{
    return editing;
}

void CustomControl::setEditing (bool shouldEdit)
{
    editing = shouldEdit;
}

void CustomControl::bounceValue()
{
    // Written so that NaN, which a host may send, also lands on 0.
    if (! (value >= 0.0f))
        value = 0.0f;
    else if (value > 1.0f)
        value = 1.0f;
}

}
