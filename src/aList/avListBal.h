#pragma once

#include "aList/areaList.h"

class omFormBal;

// The record list of a balance form's object: the object's list, read only, whose counter tells
// the rows of the page and all records of the object (hidden when the form hides the count). The
// view builds the list request from its pieces and asks for the balance card of the record
// SelRecordChanged names; after a fill the list tells its selected record without a load flag.
class avListBal : public areaList
{
    Q_OBJECT
public:
    avListBal(const WindowHost &host, omFormBal *form, omObject *object);

    // The selected record's id as text; empty when no row is selected.
    QString getSelectedId() const;
    QString currentRecordText() const { return currentRowKeyText(); }
    QString pagingRequestPart() { return pagingValue(); }
    QString sortRequestPart() const { return sortValue(); }
};
