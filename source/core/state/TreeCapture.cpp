/*
 * Flattens trees into a node list and a property list, then rebuilds them by reading both from the
 * front. No links are stored: the counts kept with a node tell how many properties and children to
 * read for it. Two cursors move through the lists together, so building must follow the order of
 * capture, and clear rewinds them for the next round.
 */
#include "core/state/TreeCapture.h"

#include "core/state/SharedPrograms.h"
#include "core/state/TreeNode.h"

namespace Halvorn
{
void TreeCapture::clear()
{
    nodes.clear();
    properties.clear();
    nextNode = 0;
    nextProperty = 0;
}

void TreeCapture::reserveMore (size_t numNodes, size_t numProperties)
{
    nodes.reserve (nodes.size() + numNodes);
    properties.reserve (properties.size() + numProperties);
}

void TreeCapture::append (const juce::ValueTree& node)
{
    const auto tree = resolvesStandIns ? SharedPrograms::contentOf (node) : node;
    appendNode (tree, tree.getNumChildren());

    for (const auto& child : tree)
        append (child);
}

void TreeCapture::appendNodeOnly (const juce::ValueTree& tree)
{
    // A child count of 0 keeps a later build from taking the nodes that follow as children of this
    // one.
    appendNode (tree, 0);
}

juce::ValueTree TreeCapture::buildInto (juce::ValueTree& parent, int index)
{
    const auto& node = nodes[nextNode++];
    auto tree = createTreeNode (node.type, properties.data() + nextProperty, node.numProperties);
    nextProperty += (size_t) node.numProperties;

    // Attached from the top while it has no children yet: attaching a whole subtree would
    // walk every node of it once more.
    if (parent.isValid())
        parent.addChild (tree, index, nullptr);

    // Each call consumes its whole subtree: with child counts 2, 1, 0, 0 the second node takes the
    // third, and the fourth goes to the first.
    for (int i = 0; i < node.numChildren; ++i)
        buildInto (tree, -1);

    return tree;
}

void TreeCapture::applyNextPropertiesTo (juce::ValueTree& tree)
{
    applyProperties (tree, nodes[nextNode++].numProperties);
}

void TreeCapture::appendNode (const juce::ValueTree& tree, int numChildren)
{
    nodes.push_back ({ tree.getType(), tree.getNumProperties(), numChildren });

    for (int i = 0; i < tree.getNumProperties(); ++i)
    {
        const auto name = tree.getPropertyName (i);
        properties.push_back ({ name, tree.getProperty (name) });
    }
}

void TreeCapture::applyProperties (juce::ValueTree& tree, int numProperties)
{
    for (int i = 0; i < numProperties; ++i, ++nextProperty)
        tree.setProperty (properties[nextProperty].name, properties[nextProperty].value, nullptr);
}

}
