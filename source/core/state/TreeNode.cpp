#include "core/state/TreeNode.h"

namespace Halvorn
{
juce::ValueTree createTreeNode (const juce::Identifier& type, const juce::NamedValueSet::NamedValue* p, int numProperties)
{
    // Property lists are fixed in length at compile time, so the usual counts each get one;
    // a program node has six properties, the nodes below it two or three.
    switch (numProperties)
    {
        case 0:
            return juce::ValueTree (type);
        case 1:
            return juce::ValueTree (type, { p[0] });
        case 2:
            return juce::ValueTree (type, { p[0], p[1] });
        case 3:
            return juce::ValueTree (type, { p[0], p[1], p[2] });
        case 4:
            return juce::ValueTree (type, { p[0], p[1], p[2], p[3] });
        case 5:
            return juce::ValueTree (type, { p[0], p[1], p[2], p[3], p[4] });
        case 6:
            return juce::ValueTree (type, { p[0], p[1], p[2], p[3], p[4], p[5] });
        default:
            break;
    }

    juce::ValueTree node (type);

    for (int i = 0; i < numProperties; ++i)
        node.setProperty (p[i].name, p[i].value, nullptr);

    return node;
}
}
