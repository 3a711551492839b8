#pragma once

#include "OM/omXml.h"

// The two initial conditions of a number filter that Number and Calculation fields of link and
// result forms carry: an operator code (-1 none, 1 ">", 2 ">=", 3 "<", 4 "<=", 5 "=", 6 "!=")
// and an integer operand each; the second is joined to the first by "and".
struct omNumberConditions
{
    int op1 = -1;
    int value1 = 0;
    int op2 = -1;
    int value2 = 0;

protected:
    void readConditions(const omXmlElement &element, int filterMode)
    {
        omXml::readConditions(element, filterMode, &op1, &value1, &op2, &value2);
    }
    QString conditionPieces(int filterMode) const
    {
        return omXml::conditionPieces(filterMode, op1, value1, op2, value2);
    }
};
