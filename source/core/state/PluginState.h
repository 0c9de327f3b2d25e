#pragma once

#include "core/threads/CallQueue.h"
#include "core/threads/Listeners.h"
#include "core/state/MidiControl.h"
#include "engine/parameters/ParameterListener.h"
#include "engine/parameters/ProgramChangeListener.h"
#include "core/threads/ReadWriteMutex.h"
#include "core/state/ProgramCopyPool.h"

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>
#include <functional>
#include <memory>
#include <unordered_set>
#include <vector>

namespace Halvorn
{
/** The model of the plug-in's persistent state: the state tree with the program bank,
    the current program and the MIDI controller map of every program.

    The object is bound to one call queue; its changes run there, and it mirrors every
    parameter value and every controller assignment of the current program into the tree.
    Listeners are told through their own queues.

    Threads: the state keeps two copies of the tree. The owning thread (the one that
    drains the bound queue, the audio thread for the processor) has its own copy, which it
    reads and edits without any lock, so it never waits for another thread. Every edit it
    makes is also recorded, with a prepared copy of any tree it inserts, in a preallocated
    list; the list is applied in order to the readers' copy by whichever thread holds that
    copy's write lock: the owner when the lock is free at once (it only tries), or a reader
    before it reads. Other threads read only the readers' copy, which thus always holds the
    owner's edits up to some point, in the order they were made.

    Another thread that changes the state (a host restoring a chunk, a test) edits the
    readers' copy at once under its write lock and leaves a deep copy of the result for the
    owner, which takes it over, with a swap, when it next drains its queue; edits the owner
    made in between belong to the tree that was replaced and are dropped.

    A thread that needs the whole state (copyState, writeState, getBankTree, stateChanged for a
    listener on another thread, addListener) copies it one program per short read lock and
    then, under one more short lock, copies again only the programs whose version moved,
    so the copy is the tree as it stood at that last moment. getState and getProgramTree
    hand out the owner's own nodes; use them on the owning thread only, and change the tree
    only through this class, or the readers' copy misses the change.

    Programs: a tree may hold unedited programs as stand-ins for programs shared by every
    state (see SharedPrograms), so that a bank of factory programs costs each instance
    hardly anything. Before a program's content changes, the state gives each copy of the
    tree a copy of that program of its own; the owner takes its copies from a pool made
    ahead on another thread, so that it allocates nothing for them. */
class PluginState : public ParameterListener,
                    public MidiControl::Listener
{
public:
    /** Told, on its own call queue, about every change of the state. */
    class Listener : public ProgramChangeListener
    {
    public:
        /** The whole state or the program list changed; state is the tree to follow. On
            the state's own queue it is the owner's own tree, in which programs may be
            stand-ins (read them through getProgramTree); elsewhere a deep copy that holds
            every program itself. */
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

    /** The state tree itself, shared; for the owning thread. Unedited programs in it may be
        stand-ins for shared programs: read programs through getProgramTree, and whole
        copies through copyState. */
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

    /** The "preset" node at index, shared; invalid outside the bank. For the owning thread.
        For a program the state has not edited, this is a program shared with other states:
        read it only. */
    virtual juce::ValueTree getProgramTree (int index) const;
    /** Replaces program index by a deep copy of program (appended when index is outside).
        Refused, changing and telling nothing, when the state would then hold more than a
        stored tree may (distinct names, properties per node, depth): false then. */
    virtual bool setProgramTree (int index, juce::ValueTree program);
    /** Inserts a deep copy of program at index (appended when index is outside the bank);
        the current program stays current. Refused like setProgramTree: false then. */
    virtual bool addProgramTree (int index, juce::ValueTree program);
    /** Removes program index and, when it was current or lay before the current one,
        selects next (numbered as before the removal). An index outside the bank removes
        nothing and moves no selection; stateChanged is posted in every case. */
    virtual void removeProgramTree (int index, int next);

    /** A deep copy of the bank; invalid when there is none. Safe from any thread. */
    virtual juce::ValueTree getBankTree() const;
    /** Makes bank (shared, not copied) the bank and selects program 0 without announcing it.
        Refused like setProgramTree: false then. */
    virtual bool setBankTree (juce::ValueTree bank);

    /** A bank made ready on any thread, so that replacing or appending it on the owning
        thread walks and allocates for no more of the tree than what the bank does not
        touch: two equal deep copies of it, each in a root of its own (attaching a node
        walks all of it, so they are attached here), and the names the bank uses. */
    struct PreparedBank
    {
        juce::ValueTree tree, copy;
        std::unordered_set<const void*> names;
        // False when the bank alone nests deeper or holds more properties in a node than a
        // stored tree may.
        bool withinLimits = false;
        // For an append: the roots hold copies of the programs the state had, then the
        // bank's. They stand for the programs of the owner's tree as long as its program
        // list has seen no edit since (the current program's values and controllers
        // aside, which the owner's own node brings along).
        int numProgramsCopied = 0;
        juce::uint32 generation = 0, programListEdits = 0;
    };

    /** A deep copy of bank, prepared for setPreparedBankTree (forReplace) or for
        appendPreparedBankTree; any thread. */
    PreparedBank prepareBank (const juce::ValueTree& bank, bool forReplace) const;

    /** Like setBankTree with the bank prepareBank made, whose trees and names it takes. The
        rest of the state moves over into the prepared root, which then takes the place of
        the old one. */
    bool setPreparedBankTree (PreparedBank& prepared);
    /** Appends a deep copy of every program of bank; the selection stays. Refused as a
        whole, like setProgramTree, when the state could not be read back: false then. */
    virtual bool appendBankTree (juce::ValueTree bank);

    /** Like appendBankTree with the bank prepareBank made, whose trees it takes. When the
        program list is as the copies found it, the prepared root takes the old one's place
        with the current program and the rest of the state moved over; otherwise the bank's
        programs are moved in one by one. */
    bool appendPreparedBankTree (PreparedBank& prepared);

    /** A program made ready on any thread for setPreparedProgramTree or
        addPreparedProgramTree: two equal deep copies of it and the names it uses. */
    struct PreparedProgram
    {
        juce::ValueTree tree, copy;
        // The tree the caller gave, which programChanged reports.
        juce::ValueTree given;
        std::unordered_set<const void*> names;
        // False when the program nests deeper or holds more properties in a node than a
        // stored tree may.
        bool withinLimits = false;
    };

    /** Deep copies of program, prepared for setPreparedProgramTree or addPreparedProgramTree;
        any thread. Without a copy for the readers, the program can only be stored on another
        thread than the owner's or in a state only its owner uses. */
    static PreparedProgram prepareProgram (const juce::ValueTree& program, bool withCopyForReaders = true);

    /** Like setProgramTree with the program prepareProgram made, whose copies it takes. */
    bool setPreparedProgramTree (int index, PreparedProgram& prepared);
    /** Like addProgramTree with the program prepareProgram made, whose copies it takes. */
    bool addPreparedProgramTree (int index, PreparedProgram& prepared);

    /** The names a tree uses (its node types and property names), as the reader limits
        them, together with the names of the state's own trees, which any tree may come to
        use; for a caller that hands the state a whole state it made ready. */
    static std::unordered_set<const void*> namesUsedBy (const juce::ValueTree& tree);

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
        of the tree: directly when listenerQueue is the bound queue, otherwise posted. A state
        only its owning thread uses takes listeners on its own queue only and gives them the
        tree itself, which they must not change. */
    void addListener (Listener* listener, vf::CallQueue& listenerQueue);
    /** Like addListener, and returns the tree the listener's first stateChanged carries, so
        that a listener that builds itself from the state need not have it copied twice. */
    juce::ValueTree addListenerSharingCopy (Listener* listener, vf::CallQueue& listenerQueue);
    /** Drops one registration of listener. */
    void removeListener (Listener* listener);

    /** Trees the state lets go of (a replaced state or bank, with tens of thousands of nodes)
        are handed to releaseQueue and freed on its thread, so that neither a host restoring
        a chunk nor the audio thread waits for that; nullptr (the start) frees them on the
        thread that lets them go. The copies of shared programs the owner uses up are made
        again there too (without a queue, on the owner's thread). The queue must outlive the
        state or be unset first. */
    void setTreeReleaseQueue (vf::CallQueue* releaseQueue) noexcept
    {
        treeReleaseQueue.store (releaseQueue);
    }

    /** Makes room for the bookkeeping of a bank of numPrograms programs, so that a state
        or bank of that size taken over later allocates nothing there; may wait for the
        readers' copy's lock, so not for the owning thread. */
    void reserveForPrograms (int numPrograms);

    /** On the owner: applies some of the edits kept for the readers' copy while readers held
        it, when its lock is free at once; never waits. The audio thread calls it every block. */
    void applyPendingEdits();

    /** A deep copy of the whole state as it was at one moment, taken in short read locks
        while the owning thread goes on editing; safe from any thread. */
    juce::ValueTree copyState() const;
    /** Writes the whole state as it was at one moment into destination, in JUCE's binary
        tree form, without building a copy of the tree: the bytes copyState's result would
        write. Safe from any thread; other threads take the same short read locks as
        copyState. */
    void writeState (juce::MemoryBlock& destination) const;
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
    /** True when the tree has a "controllers" child of at most one child per source
        (131), whose every child has "tag" and at most one child per parameter (122), and
        whose every grandchild has "tag", "min" and "max". Types and ranges are not
        checked: a "controller" tag outside 0..130 or an "entry" tag outside 0..121
        passes, so whoever builds a controller map from a tree must skip such nodes. */
    static bool isValidMidiTree (juce::ValueTree midi);

    /** True when the tree has the five metadata texts, a "parameters" child of at most
        one child per program parameter (121), each with "tag" and "value", and a first
        "midi" child that passes isValidMidiTree. The values are not checked. */
    static bool isValidProgramTree (juce::ValueTree preset);

    /** True when the tree is valid and every child passes isValidProgramTree; a tree
        without children is a valid, empty bank. */
    static bool isValidBankTree (juce::ValueTree presets);

    /** True when the tree has "currentProgramIndex" and "version", a "presets" child
        whose every child is a valid program, and a "parameters" child whose every child
        has "tag" and "value". The index itself is not range-checked. */
    static bool isValidStateTree (juce::ValueTree state);

    /** Like isValidStateTree (state), with the verdict on each program of the bank given by
        isValidProgram instead of isValidProgramTree: for a reader that checked the
        programs already, as it built them. */
    static bool isValidStateTree (juce::ValueTree state, const std::function<bool (const juce::ValueTree&)>& isValidProgram);

    /** Reads a bank file: the tree when the file starts with a "presets" root and holds
        a well-formed, valid bank, otherwise an invalid tree. */
    static juce::ValueTree readAndCheckBankTree (juce::File file);

    /** Writes a tree to a file in JUCE's binary tree form. The old file is replaced only
        once the new content is completely on disk; returns false (leaving any old file
        as it was) when the file cannot be written. */
    static bool write (const juce::ValueTree& tree, juce::File file);

protected:
    /** Marks the constructor of a state that only its owning thread uses. */
    struct OwnerThreadOnly
    {
    };

    /** Builds a state that only the thread of queue uses, on tree (taken over, not copied),
        with the counts taken from the tree. It keeps no second copy of the tree for other
        threads: every read, change and registration must come from the owning thread. */
    PluginState (vf::CallQueue& queue, juce::ValueTree tree, OwnerThreadOnly);

    /** The call queue this state is bound to. */
    vf::CallQueue& queue;

    /** Makes tree the state tree (shared, not copied); see the class note for threads.
        copy, when valid, is a tree equal to it that nobody else holds, built beforehand:
        the state keeps it as its second copy instead of making a deep copy itself.
        names, when given, are the names tree uses (namesUsedBy), which the owner then
        need not count itself. */
    void replaceStateTree (juce::ValueTree tree, juce::ValueTree copy = {}, std::unordered_set<const void*>* names = nullptr);
    /** Most owner edits kept for the readers' copy while readers hold it; beyond this the
        owner waits. Parameter values never fill it: once half of it waits, each parameter's
        latest value is held back and they are kept together when there is room again, so
        only edits of other kinds (program switches, bank requests) can (the list takes
        about 3 MB). */
    static constexpr int kMaxPendingEdits = 65536;
    /** Kept edits beyond which parameter values are held back, one per parameter. */
    static constexpr int kMaxPendingEditsBeforeValuesWait = kMaxPendingEdits / 2;
    /** Most kept edits the owning thread applies in one go, so that no edit takes long. */
    static constexpr int kMaxPendingEditsPerSlice = 32;
    /** Posts stateChanged to every listener. */
    void notifyStateChanged();
    /** While one lives on the owning thread, the owner's edits reach the readers' copy only
        together, when the outermost one ends: a call that makes several edits (a program
        added and the selection moved) is never seen half done. */
    class OwnerStep
    {
    public:
        explicit OwnerStep (PluginState& stateToEdit)
            : state (stateToEdit)
            , onOwner (stateToEdit.isOwnerThread())
        {
            if (onOwner)
                ++state.ownerStepDepth;
        }

        ~OwnerStep()
        {
            if (onOwner && --state.ownerStepDepth == 0)
                state.endStep();
        }

    private:
        PluginState& state;
        const bool onOwner;
        JUCE_DECLARE_NON_COPYABLE (OwnerStep)
    };

    /** True on the thread that owns the bound queue, which edits its own tree lock-free. */
    bool isOwnerThread() const noexcept
    {
        return queue.isAssociatedWithCurrentThread();
    }

private:
    struct PostedStateTree;
    template <class Target>
    class ConsistentCopy;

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

    /** One copy of the whole state tree, with what its edits need close at hand. */
    struct Replica
    {
        juce::ValueTree tree;
        juce::ValueTree currentProgram;
        // Where currentProgram was found; checked before use, since removals move programs.
        int currentProgramPosition = -1;
        // Nodes a reset or removal took out of the tree, reused by the assignments that
        // follow, so that a program switch allocates nothing; room is reserved up front.
        std::vector<juce::ValueTree> spareControllers, spareEntries;
        // Edits that changed the program list: every edit but those of the current
        // program's values and controllers. Both copies count alike, edit by edit.
        juce::uint32 programListEdits = 0;
    };

    /** One change of the tree, recorded without allocating so that it can be made again on
        the readers' copy later; a tree it carries is that copy's own. */
    struct Edit
    {
        enum class Kind
        {
            parameterValue,     // first = parameter index, min = value
            controllerAssigned, // first = source, second = parameter, min and max
            controllerRemoved,  // first = source, second = parameter
            controllersReset,
            programSelected,  // first = index
            metadataSet,      // first = program, name = key, text = value
            programReplaced,  // first = index (appended outside the bank), tree = program
            programAdded,     // first = position, tree = program
            programRemoved,   // first = index
            bankReplaced,     // tree = bank
            rootReplaced,     // tree = a root holding nothing but the new bank; first = 1 when
                              // the current program node moves over to its place in it
            programsAppended, // tree = a bank (or a root holding one) whose programs from
                              // position first on move to the end of ours
            stateReplaced,    // tree = state
            programMadeOwn    // first = position of a stand-in, tree = a copy of its program
        };

        Kind kind = Kind::parameterValue;
        int first = 0, second = 0;
        float min = 0.0f, max = 0.0f;
        juce::Identifier name;
        juce::String text;
        juce::ValueTree tree;
        // The owner tree the edit was made on; edits of a tree since replaced are dropped.
        juce::uint32 generation = 0;
        // Set on the last edit of one call, so that readers see a call's edits all or none.
        bool endsStep = false;

        static Edit of (Kind kind, int first = 0, int second = 0, float min = 0.0f, float max = 0.0f)
        {
            Edit edit;
            edit.kind = kind;
            edit.first = first;
            edit.second = second;
            edit.min = min;
            edit.max = max;
            return edit;
        }

        static Edit carrying (Kind kind, int first, juce::ValueTree tree)
        {
            auto edit = of (kind, first);
            edit.tree = std::move (tree);
            return edit;
        }
    };

    /** A deep copy of the readers' tree left for the owner by another thread's change. */
    struct PreparedTree
    {
        juce::ValueTree tree;
        // The names tree uses, and its count of program-list edits.
        std::unordered_set<const void*> names;
        juce::uint32 programListEdits = 0;
        juce::uint32 generation = 0;
        PreparedTree* nextRetired = nullptr; // the owner's list of trees it let go of
    };

    /** Makes edit (its tree the owner's) on the calling thread's side: on the owner's tree at
        once and recorded, with treeForReaders, for the readers' copy; on another thread as
        a change of the readers' copy that the owner takes over. Returns what it changed. */
    TreeChange makeEdit (Edit edit, juce::ValueTree treeForReaders = {});
    /** Makes edit on replica, counting it when it changed the program list; a tree it
        carries is moved into the replica. */
    TreeChange applyEdit (Replica& replica, Edit& edit) const;
    /** The change itself, for applyEdit. */
    TreeChange changeReplica (Replica& replica, Edit& edit) const;
    /** For rootReplaced: moves what the new root takes over from the replica's tree into it. */
    static void moveIntoNewRoot (Replica& replica, juce::ValueTree& root, bool withCurrentProgram);
    /** The position of the stand-in whose program edit would change in replica; -1 when
        the edit changes no program, or one the replica holds itself. */
    int standInChangedBy (const Replica& replica, const Edit& edit) const;
    /** Puts program in the place of the stand-in at position of replica; the stand-in is
        handed back. */
    static juce::ValueTree replaceStandIn (Replica& replica, int position, const juce::ValueTree& program);
    /** On the owner, before edit: gives its own tree, and through the edit list the
        readers' tree, a copy of the shared program edit would change. */
    void makeOwnProgramFor (const Edit& edit);
    /** A copy of program from the pool, which is then topped up on the release queue's
        thread; a new copy when the pool has none ready. */
    juce::ValueTree takeProgramCopy (const juce::ValueTree& program);
    /** Records an edit the owner made for the readers' copy, after any parameter values held
        back; never waits unless the list is full. */
    void recordForReaders (Edit& edit);
    /** Records a parameter value the owner set, or holds it back while the list is backed up. */
    void recordParameterValue (Edit& edit);
    /** Keeps the edit in the list, or applies it to the readers' copy when the list is full. */
    void keepOrApply (Edit& edit);
    /** Records every parameter value held back, in one go. */
    void recordHeldBackValues();
    /** True on the owner while so many kept edits wait that parameter values are held back. */
    bool isEditListBackedUp() const noexcept;
    /** Hands the edits of the step that ends to the readers' copy, at once when its lock is free. */
    void endStep();
    /** Marks the end of a step after the last edit written and hands the edits over. */
    void publishWritten();
    /** Hands over what the owner wrote so far, before a listener is told about it. */
    void publishBeforeTelling();
    bool keepPending (const Edit& edit);
    /** Applies up to mostEdits kept edits in order, under the write lock; true when none is left. */
    bool applyPendingEditsLocked (int mostEdits) const;
    void applyToReaders (Edit& edit) const;
    /** On a thread other than the owner: brings the readers' copy up to the owner's last
        recorded edit and frees what the owner left behind; may wait for the lock. */
    void catchUpReaders() const;
    /** On a thread other than the owner: changes the readers' copy under its write lock and
        leaves a deep copy of the result for the owner; for a replaced state, ownerCopy when
        valid (an equal tree nobody else holds) instead. */
    TreeChange changeFromAnotherThread (Edit& edit, juce::ValueTree ownerCopy);
    /** The owner takes over the tree another thread prepared, when it is still the newest. */
    void adoptPreparedTree (juce::uint32 generation);
    /** Keeps a prepared tree the owner is done with for the next other thread: the owner
        frees nothing, however many it lets go of before one comes by. */
    void retire (PreparedTree* prepared);
    /** Lets go of every tree the owner retired. */
    void releaseRetired() const;
    /** Lets go of tree (emptying the handle) on the release queue, when one is set. */
    void releaseTree (juce::ValueTree& tree) const;
    /** Lets go of a prepared tree no longer wanted, its nodes on the release queue. */
    void releasePrepared (PreparedTree* prepared) const;

    /** Sets up the edit list, the spare nodes and the versions; for the constructors. */
    void prepare();
    /** Runs read on the calling thread's replica: the owner's own without a lock, otherwise
        the readers' copy, brought up to date, under the read lock. */
    template <class Read>
    auto readReplica (Read&& read) const;
    /** True when an edit made on this thread needs a second tree for the readers' copy. */
    bool needsCopyForReaders() const;
    /** A deep copy of tree for the readers' copy when the owner edits; otherwise none. */
    juce::ValueTree copyForReaders (const juce::ValueTree& tree) const;
    /** True when tree, placed at level (the root is 1) of the calling thread's tree, keeps
        the whole tree within what the reader accepts. */
    bool staysReadable (const juce::ValueTree& tree, int level) const;
    /** Lets go of a refused prepared bank on the release queue. */
    void releasePreparedBank (PreparedBank& prepared) const;
    /** True when the prepared program may be stored (an invalid one stores nothing and is
        not refused); otherwise lets go of its copies on the release queue. */
    bool isPreparedProgramStorable (PreparedProgram& prepared);
    /** A deep copy of the calling thread's tree with its root properties and bank and
        nothing else, as it was at one moment, with the generation and the count of
        program-list edits of that moment; any thread. */
    juce::ValueTree copyProgramList (juce::uint32& generation, juce::uint32& programListEdits) const;
    /** The name half of staysReadable: true when the tree, with the names added, still
        uses no more distinct names than the reader accepts. */
    bool namesStayReadable (const std::unordered_set<const void*>& added) const;
    /** Keeps the owner's set of names a superset of the names its tree holds. */
    void noteNamesOfOwnEdit (const Edit& edit);
    /** Adds names to the owner's set, allocating only for names it does not hold yet. */
    void addOwnedNames (const std::unordered_set<const void*>& names) const;
    /** On the owner: true when program may take a property called name and the state still
        read back, judged against the owner's set of names rather than a walk of the tree. */
    bool ownerMayStoreProperty (const juce::ValueTree& program, const juce::Identifier& name);

    // The mirrored edits themselves.
    TreeChange setParameterValue (Replica& replica, int index, float value) const;
    static TreeChange assignController (Replica& replica, int source, int parameter, float min, float max);
    static TreeChange removeController (Replica& replica, int source, int parameter);
    static TreeChange resetControllers (Replica& replica);

    static void keepSpare (std::vector<juce::ValueTree>& spares, const juce::ValueTree& node);
    static juce::ValueTree takeSpareController (Replica& replica, int source);
    static juce::ValueTree takeSpareEntry (Replica& replica, int parameter);
    static void setCurrentProgramNode (Replica& replica, int position);

    // Version bookkeeping of the readers' copy; under its write lock.
    void noteChange (const TreeChange& change) const;
    void bankLayoutChanged() const;
    void programEdited (int position) const;
    void currentProgramEdited() const;

    mutable vf::ReadWriteMutex treeLock;
    // The owning thread's copy: only that thread touches it.
    Replica owned;
    juce::uint32 ownedGeneration = 0;
    // Names the owner's tree holds, and perhaps some it held before; see staysReadable.
    mutable std::unordered_set<const void*> ownedNames;
    mutable bool ownedNamesCounted = false;
    // The copy every other thread reads, under treeLock.
    mutable Replica readers;
    mutable juce::uint32 readersGeneration = 0;
    // Bumped whenever programs are added, removed or the bank or the whole tree is replaced.
    mutable juce::uint32 bankLayoutVersion = 0;
    // One version per program position, bumped by every edit of that program.
    mutable std::vector<juce::uint32> programVersions;
    // Owner edits not yet on the readers' copy: a ring written only by the owning thread
    // and emptied, in order, by whichever thread holds the write lock.
    std::unique_ptr<Edit[]> pendingEdits;
    // Parameter values the owner set while the list was backed up, not recorded yet: the
    // latest value of each such parameter, and the parameters in the order first held back.
    std::vector<float> heldBackValues;
    std::vector<bool> isHeldBack;
    std::vector<int> heldBackParameters;
    // Edits written by the owner; handed over (kept) at the end of each step.
    size_t pendingEditsWritten = 0;
    int ownerStepDepth = 0;
    std::atomic<size_t> pendingEditsKept{ 0 };
    mutable std::atomic<size_t> pendingEditsApplied{ 0 };
    // The newest tree another thread prepared for the owner, and the list of the owner's
    // previous trees it gave back, freed by the next other thread that comes by.
    std::atomic<PreparedTree*> preparedForOwner{ nullptr };
    mutable std::atomic<PreparedTree*> retiredByOwner{ nullptr };
    std::atomic<vf::CallQueue*> treeReleaseQueue{ nullptr };
    // Copies of shared programs made ahead for the owner; none when the tree started
    // without stand-ins. Shared with the refills posted to the release queue.
    std::shared_ptr<ProgramCopyPool> programCopies;
    vf::Listeners<Listener> listeners;
    MidiControl midiControl;
    int numInstanceParameters = 0;
    int numProgramParameters = 0;
    // Set for a state only its owning thread uses: the readers' copy stays empty.
    const bool ownerThreadOnly = false;

    JUCE_DECLARE_NON_COPYABLE (PluginState)
};

}
