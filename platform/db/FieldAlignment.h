#pragma once
// How a field's values align by its type: numbers right, everything else
// left. A field takes it when it is made and again when its dataset sets its
// type anew (reopened, or given its type by the program), unless the program
// chose another alignment.

#include "platform/db/FieldTypes.h"

#include <Qt>

namespace orbela::db {

inline Qt::Alignment DefaultAlignment(TFieldType type)
{
    switch (type) {
    case TFieldType::ftFloat: case TFieldType::ftInteger: case TFieldType::ftSmallint:
    case TFieldType::ftAutoInc:
        return Qt::AlignRight;
    default:
        return Qt::AlignLeft;
    }
}

} // namespace orbela::db
