#pragma once

#include "records/record.h"
#include "support/workstation.h"

namespace talvoran::test {

enum class RecordForm { object, array };

/// A value that decodes as the type: "", 0, false, an empty list, a record of such values, null where optional.
json decodable_value(const ValueType& type, RecordForm form = RecordForm::object);

}  // namespace talvoran::test
