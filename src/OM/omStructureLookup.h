#pragma once

class omObject;

// Where model helpers look the objects of the loaded structure up by id. The main window
// implements it by forwarding to the structure owner.
class omStructureLookup
{
public:
    virtual ~omStructureLookup() = default;
    // Null when there is none.
    virtual omObject *getObject(int id) const = 0;
};
