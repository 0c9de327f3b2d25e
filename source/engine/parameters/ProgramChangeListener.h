#pragma once

namespace Halvorn
{
/** Told when a new program becomes current: by the program-change manager at the
    silent point of a switch, and by the state when a program is selected. */
class ProgramChangeListener
{
public:
    /** The program at this position of the bank is now the current one. */
    virtual void currentProgramChanged (int program) = 0;

    virtual ~ProgramChangeListener() = default;
};

}
