// The entry point's shared piece: the base of the run modes.
#pragma once

class Module {
public:
    virtual void run() = 0;
};
