#pragma once

#include "OM/omXml.h"
#include "classes/Enums.h"

// The Link-to-field kind of a form field: it wraps (and owns) a form field of the kind of the
// object field it finally shows, with the same id, and answers with that field's in-list flag and
// filter mode, so that panes asking either of them agree. It reads and writes the wrapped field's
// attributes behind an "it" naming its kind; without a wrapped field it keeps "l" and "f" itself.
template <class Field>
class omFieldWrapper : public Field
{
public:
    omFieldWrapper() : Field(Enums::FFT_LinkToField) {}
    explicit omFieldWrapper(int id) : Field(Enums::FFT_LinkToField) { this->id = id; }
    omFieldWrapper(const omFieldWrapper &other)
        : Field(other), wrapped(other.wrapped ? other.wrapped->clone() : nullptr)
    {
    }
    omFieldWrapper &operator=(const omFieldWrapper &other)
    {
        if (this != &other) {
            Field::operator=(other);
            setField(other.wrapped ? other.wrapped->clone() : nullptr);
        }
        return *this;
    }
    ~omFieldWrapper() override { delete wrapped; }

    Field *wrapped = nullptr;

    // Takes ownership of field (deleting a previous one) and returns it.
    Field *setField(Field *field)
    {
        if (field != wrapped) {
            delete wrapped;
            wrapped = field;
        }
        return field;
    }

    bool inList() const override { return wrapped ? wrapped->inList() : Field::inList(); }
    void setInList(bool inList) override
    {
        if (wrapped)
            wrapped->setInList(inList);
        else
            Field::setInList(inList);
    }
    int filterMode() const override { return wrapped ? wrapped->filterMode() : Field::filterMode(); }
    void setFilterMode(int mode) override
    {
        if (wrapped)
            wrapped->setFilterMode(mode);
        else
            Field::setFilterMode(mode);
    }
    Field *effective() override { return wrapped; }

    void Load(const omXmlElement &element) override
    {
        if (wrapped)
            wrapped->Load(element);
        else
            this->loadListAndFilter(element, true);
    }
    QString serialize() override { return this->elementText(); }
    QString pieces() const override
    {
        if (wrapped)
            return omXml::attrAfter("it", wrapped->kind) + wrapped->pieces();
        return Field::pieces();
    }
};
