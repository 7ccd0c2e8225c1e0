/*
 * Builds the smallest JSON value for a type by recursing through the fields of its records. Lists
 * and maps stay empty and optionals null, so the recursion goes deeper only through a record's own
 * fields.
 */
#include "support/decodable_values.h"

namespace talvoran::test {

json decodable_value(const ValueType& type, RecordForm form) {
    switch (type.kind) {
        case ValueType::text:
            return "";
        case ValueType::flag:
            return false;
        case ValueType::integer:
        case ValueType::floating:
        case ValueType::decimal:
            return 0;
        case ValueType::list:
            return json::array();
        case ValueType::texts_by_id:
            return json::object();
        case ValueType::record: {
            json record = form == RecordForm::array ? json::array() : json::object();
            for (const Field& field : type.fields().all()) {
                // A field with an empty key gets no value in either form: of three fields, the
                // second without a key, the array holds two elements.
                if (field.key.empty()) continue;
                if (form == RecordForm::array) {
                    record.push_back(decodable_value(*field.type, form));
                } else {
                    record[field.key] = decodable_value(*field.type, form);
                }
            }
            return record;
        }
        case ValueType::optional:
        case ValueType::json:
            break;
    }
    return nullptr;
}

}  // namespace talvoran::test
