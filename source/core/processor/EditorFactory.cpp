/*
 * Holds the single editor-building function in an atomic, so threads may install and read it
 * concurrently.
 */
#include "core/processor/EditorFactory.h"

#include <atomic>

namespace Halvorn
{
namespace
{
std::atomic<EditorFactory> installedFactory{ nullptr };
}

void setEditorFactory (EditorFactory factory)
{
    installedFactory.store (factory);
}

EditorFactory getEditorFactory()
{
    return installedFactory.load();
}

}
