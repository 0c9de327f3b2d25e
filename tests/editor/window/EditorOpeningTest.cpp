// Opening the window over the factory bank (254 programs, some 32,000 nodes) makes one
// copy of the processor's state, which the window's copy keeps and the browser and the
// header read; a second opening makes one again.

#include "editor/WindowTestUtils.h"
#include "editor/window/ProcessorRig.h"

#include "AllocationCounter.h"

#include <gtest/gtest.h>

using namespace Halvorn;

TEST (EditorOpening, CopiesTheProcessorsStateOnce)
{
    EditorTest::WindowRig rig;
    EditorTest::dispatchFor (50);
    ASSERT_EQ (rig.state().getNumPrograms(), 254);

    // What one copy of the state costs, counted in allocations on this thread.
    int allocationsOfOneCopy = 0;
    {
        VelmoraTest::ScopedAllocationCounter allocations;
        const auto copy = rig.state().copyState();
        allocationsOfOneCopy = allocations.count();
    }
    ASSERT_GT (allocationsOfOneCopy, 30000);

    for (int opening = 0; opening < 2; ++opening)
    {
        int allocationsOfOpening = 0;
        std::unique_ptr<VelmoraAudioProcessorEditor> editor;
        {
            VelmoraTest::ScopedAllocationCounter allocations;
            editor = rig.createEditor();
            editor->addToDesktop (0);
            editor->setVisible (true);
            // The queued first notifications of the processor, its parameters and its state.
            EditorTest::dispatchFor (200);
            allocationsOfOpening = allocations.count();
        }

        EXPECT_EQ (editor->getEditorState().getNumPrograms(), 254);
        EXPECT_EQ (editor->getProgramBrowser().getProgramModel().getRows().size(), 254u);
        // One copy, and the window's own controls, images and lists besides.
        EXPECT_LT (allocationsOfOpening, allocationsOfOneCopy * 3 / 2)
            << "opening " << opening << ": " << allocationsOfOpening << " allocations, one copy takes " << allocationsOfOneCopy;
    }
}
