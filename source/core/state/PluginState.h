#pragma once

#include "core/threads/CallQueue.h"
#include "core/threads/Listeners.h"
#include "core/state/MidiControl.h"
#include "engine/parameters/ParameterListener.h"
#include "engine/parameters/ProgramChangeListener.h"
#include "core/threads/ReadWriteMutex.h"

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>
#include <memory>
#include <vector>

namespace Halvorn
{
/** The model of the plug-in's persistent state: the state tree with the program bank,
    the current program and the MIDI controller map of every program.

    The object is bound to one call queue; its changes run there, and it mirrors every
    parameter value and every controller assignment of the current program into the tree.
    Listeners are told through their own queues.

    Thread safety of the tree: every change to the tree goes through one helper that makes
    it under the write side of a read-write lock, held only while the tree itself is edited
    (never while values are pushed into parameters or the controller map), and bumps a
    version: the edited program's own, or the bank layout's when programs are added,
    removed or replaced wholesale with the bank or the state. Every read takes the read
    side. Another thread that needs the whole state (copyState, getBankTree, stateChanged
    for a listener on another thread, addListener) copies it one program per short read
    lock and then, under one more short lock, copies again only the programs whose version
    moved, so the copy is the tree as it stood at that last moment.

    The mirrored edits (parameter values and controller assignments, the ones the audio
    thread makes all the time) never wait for such a reader: when the lock is taken, the
    owning thread keeps the edit in a preallocated list, applied in order by the next edit
    or block that gets the lock, or by the next copy. The tree thus always holds the edits
    up to some point, in the order they were made. getState and getProgramTree hand out
    the shared nodes; use them on the owning thread only, and change the tree only through
    this class, or copies may miss the change. */
class PluginState : public ParameterListener,
                    public MidiControl::Listener
{
public:
    /** Told, on its own call queue, about every change of the state. */
    class Listener : public ProgramChangeListener
    {
    public:
        /** The whole state or the program list changed; state is the tree to follow. */
        virtual void stateChanged (juce::ValueTree state) = 0;
        /** Program index was replaced by program (the caller's tree, not the stored copy). */
        virtual void programChanged (int index, juce::ValueTree program) = 0;
        /** The metadata text key of program index was set to value. */
        virtual void programMetadataChanged (int index, juce::String key, juce::String value) = 0;
    };

    /** Builds the state from a deep copy of a "state" tree, bound to queue. The parameter
        counts are taken from the tree: the children of the first program's "parameters"
        and of the state's own "parameters". */
    PluginState (vf::CallQueue& queue, const juce::ValueTree& initialState);

    /** Builds a copy of another state (its tree deep-copied, its counts taken over), bound
        to queue; safe while the other state is in use on its own thread. */
    PluginState (vf::CallQueue& queue, const PluginState& other);

    ~PluginState() override;

    /** Records a parameter value into the tree: program parameters into the current
        program's "parameter" with that tag, the others into the state's own "parameters". */
    void parameterChanged (int index, float value) override;

    /** Number of program and instance parameters together. */
    virtual int getNumParameters() const;
    /** Number of parameters stored once per state. */
    virtual int getNumInstanceParameters() const;
    /** Number of parameters stored in every program. */
    virtual int getNumProgramParameters() const;
    /** Number of programs in the bank. */
    virtual int getNumPrograms() const;

    /** The state tree itself, shared; for the owning thread. */
    virtual juce::ValueTree getState();
    /** Replaces the state tree by the given one (shared, not copied), selects its current
        program again and tells the listeners. The tree must have passed isValidStateTree. */
    virtual void setState (juce::ValueTree state);

    /** Position of the current program; it may lie outside the bank (no current program). */
    virtual int getCurrentProgramIndex() const;
    /** Selects a program: at once on the bound queue's thread, otherwise posted there. */
    virtual void setCurrentProgramIndex (int index);

    /** Text property key of program index; empty when either is absent. */
    virtual juce::String getProgramMetadata (int index, juce::String key) const;
    /** Sets a metadata text: at once on the bound queue's thread, otherwise posted there. */
    virtual void setProgramMetadata (int index, juce::String key, juce::String value);

    /** The "preset" node at index, shared; invalid outside the bank. For the owning thread. */
    virtual juce::ValueTree getProgramTree (int index) const;
    /** Replaces program index by a deep copy of program (appended when index is outside). */
    virtual void setProgramTree (int index, juce::ValueTree program);
    /** Inserts a deep copy of program at index (appended when index is outside the bank);
        the current program stays current. */
    virtual void addProgramTree (int index, juce::ValueTree program);
    /** Removes program index and, when it was current or lay before the current one,
        selects next (numbered as before the removal). An index outside the bank removes
        nothing and moves no selection; stateChanged is posted in every case. */
    virtual void removeProgramTree (int index, int next);

    /** A deep copy of the bank; invalid when there is none. Safe from any thread. */
    virtual juce::ValueTree getBankTree() const;
    /** Makes bank (shared, not copied) the bank and selects program 0 without announcing it. */
    virtual void setBankTree (juce::ValueTree bank);
    /** Appends a deep copy of every program of bank; the selection stays. */
    virtual void appendBankTree (juce::ValueTree bank);

    /** The controller map of the current program. */
    virtual MidiControl& getMidiControl();

    void midiControlAssigned (int source, int parameter, float min, float max) override;
    void midiControlRemoved (int source, int parameter) override;
    void midiControlReset() override;
    void midiControlFail (int source, int parameter) override;

    /** Always true. */
    virtual bool invariant() const;

    /** Records index as current, rebuilds the controller map from the program and, when
        notify is set, tells the listeners currentProgramChanged. */
    virtual void setCurrentProgramIndexInternal (int index, bool notify);
    /** Sets a metadata text of an existing program; tells the listeners in any case. A key
        the program does not hold yet is refused when storing it would give the program more
        properties, or the tree more distinct names, than a stored tree may have, so the
        state always reads back. */
    virtual void setProgramMetadataInternal (int index, juce::String key, juce::String value);
    /** Empties the controller map and assigns every entry of the current program, in tree
        order; controllers whose source lies outside 0..130 and entries whose parameter lies
        outside the parameters are skipped. */
    virtual void updateMidiMappings();

    /** Registers listener on listenerQueue and gives it alone stateChanged with a deep copy
        of the tree: directly when listenerQueue is the bound queue, otherwise posted. */
    void addListener (Listener* listener, vf::CallQueue& listenerQueue);
    /** Drops one registration of listener. */
    void removeListener (Listener* listener);

    /** Applies the mirrored edits kept while another thread held the tree, when its lock is
        free at once; never waits. The audio thread calls it at the start of every block. */
    void applyPendingEdits();

    /** A deep copy of the whole state as it was at one moment, taken in short read locks
        while the owning thread goes on editing; safe from any thread. */
    juce::ValueTree copyState() const;
    /** A deep copy of program index, taken under the read lock; invalid outside the bank. */
    juce::ValueTree copyProgramTree (int index) const;
    /** The value of the position-th "parameter" of program's "parameters", read as a float
        under the read lock; 0 when the program or the child is absent. */
    float getProgramParameterValue (int program, int position) const;
    /** The value of the position-th "parameter" of the state's own "parameters"; 0 when absent. */
    float getStoredInstanceParameterValue (int position) const;

    /** Metadata text key of a program tree; empty when absent. */
    static juce::String getProgramMetadata (juce::ValueTree program, juce::String key);
    /** True when the program's "midi"/"controllers" has at least one child, even an empty one. */
    static bool hasMidiControls (juce::ValueTree program);

    //==============================================================================
    /** True when the tree has a "controllers" child whose every child has "tag" and
        whose every grandchild has "tag", "min" and "max". Types and ranges are not
        checked: a "controller" tag outside 0..130 or an "entry" tag outside 0..121
        passes, so whoever builds a controller map from a tree must skip such nodes. */
    static bool isValidMidiTree (juce::ValueTree midi);

    /** True when the tree has the five metadata texts, a "parameters" child whose
        every child has "tag" and "value", and a first "midi" child that passes
        isValidMidiTree. The number of parameters and their values are not checked. */
    static bool isValidProgramTree (juce::ValueTree preset);

    /** True when the tree is valid and every child passes isValidProgramTree; a tree
        without children is a valid, empty bank. */
    static bool isValidBankTree (juce::ValueTree presets);

    /** True when the tree has "currentProgramIndex" and "version", a "presets" child
        whose every child is a valid program, and a "parameters" child whose every child
        has "tag" and "value". The index itself is not range-checked. */
    static bool isValidStateTree (juce::ValueTree state);

    /** Reads a bank file: the tree when the file starts with a "presets" root and holds
        a well-formed, valid bank, otherwise an invalid tree. */
    static juce::ValueTree readAndCheckBankTree (juce::File file);

    /** Writes a tree to a file in JUCE's binary tree form. The old file is replaced only
        once the new content is completely on disk; returns false (leaving any old file
        as it was) when the file cannot be written. */
    static bool write (const juce::ValueTree& tree, juce::File file);

protected:
    /** The call queue this state is bound to. */
    vf::CallQueue& queue;

    /** Makes tree the state tree under the write lock; the old tree is released afterwards. */
    void replaceStateTree (juce::ValueTree tree);
    /** Most mirrored edits kept while readers hold the tree; beyond this the owner waits.
        With every parameter automated at 64-sample blocks, this lasts a reader preempted
        for about 0.7 s (the list takes about 1.3 MB). */
    static constexpr int kMaxPendingEdits = 65536;
    /** Most kept edits the owning thread applies in one go, so that no edit takes long. */
    static constexpr int kMaxPendingEditsPerSlice = 32;
    /** Posts stateChanged to every listener. */
    void notifyStateChanged();

private:
    struct PostedStateTree;
    class ConsistentCopy;

    juce::ValueTree treeForCallingThread (const juce::ValueTree& sharedTree) const;

    /** What one edit touched, so that the version copies compare moves with it. */
    struct TreeChange
    {
        enum class Kind
        {
            nothing,        // no node changed
            topLevel,       // the root's own properties or parameters: copies take these last
            currentProgram, // somewhere inside the current program
            program,        // somewhere inside the program at position
            bankLayout      // programs added, removed, or the bank or the tree replaced
        };

        Kind kind = Kind::nothing;
        int position = -1;
    };

    /** A mirrored edit, recorded without allocating so it can wait for the lock. */
    struct PendingEdit
    {
        enum class Kind
        {
            parameterValue,     // first = parameter index, min = value
            controllerAssigned, // first = source, second = parameter, min and max
            controllerRemoved,  // first = source, second = parameter
            controllersReset
        };

        Kind kind = Kind::parameterValue;
        int first = 0, second = 0;
        float min = 0.0f, max = 0.0f;
    };

    /** Runs edit, which returns the TreeChange it made, under the write lock after the kept
        edits, and bumps the matching version. Every change of the tree goes through here. */
    template <class Edit>
    void editTree (Edit&& edit);

    /** Makes a mirrored edit through editTree when the lock is free, otherwise keeps it in
        order for later; on the owning thread it waits only when the list is full. */
    void editOrKeepPending (const PendingEdit& edit);
    bool keepPending (const PendingEdit& edit);
    /** Applies up to mostEdits kept edits in order; true when none is left. */
    bool applyPendingEditsLocked (int mostEdits) const;
    void applyPendingEditsBeforeCopy() const;
    TreeChange applyEdit (const PendingEdit& edit) const;

    // The mirrored edits themselves; under the write lock.
    TreeChange setParameterValue (int index, float value) const;
    TreeChange assignController (int source, int parameter, float min, float max) const;
    TreeChange removeController (int source, int parameter) const;
    TreeChange resetControllers() const;

    // Controller and entry nodes taken out of the current program, for the next assignments.
    static void keepSpare (std::vector<juce::ValueTree>& spares, const juce::ValueTree& node);
    juce::ValueTree takeSpareController (int source) const;
    juce::ValueTree takeSpareEntry (int parameter) const;

    // Version bookkeeping; every one of these runs under the write lock.
    void noteChange (const TreeChange& change) const;
    void bankLayoutChanged() const;
    void programEdited (int position) const;
    void currentProgramEdited() const;
    void setCurrentProgramNode (int position);

    mutable vf::ReadWriteMutex treeLock;
    juce::ValueTree stateTree;
    juce::ValueTree currentProgramTree;
    // Where currentProgramTree was found; checked before use, since removals move programs.
    mutable int currentProgramPosition = -1;
    // Bumped whenever programs are added, removed or the bank or the whole tree is replaced.
    mutable juce::uint32 bankLayoutVersion = 0;
    // One version per program position, bumped by every edit of that program.
    mutable std::vector<juce::uint32> programVersions;
    // Nodes a reset or removal took out of the tree, reused by the assignments that follow;
    // room for every source's entries is reserved up front. Under the write lock.
    mutable std::vector<juce::ValueTree> spareControllers, spareEntries;
    // Mirrored edits kept while the lock was taken: a ring written only by the owning
    // thread and emptied, in order, by whichever thread holds the write lock.
    std::unique_ptr<PendingEdit[]> pendingEdits;
    std::atomic<size_t> pendingEditsKept{ 0 };
    mutable std::atomic<size_t> pendingEditsApplied{ 0 };
    vf::Listeners<Listener> listeners;
    MidiControl midiControl;
    int numInstanceParameters = 0;
    int numProgramParameters = 0;

    JUCE_DECLARE_NON_COPYABLE (PluginState)
};

}
