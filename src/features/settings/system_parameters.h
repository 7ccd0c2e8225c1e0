#pragma once

#include <string>
#include <vector>

#include "commands/call.h"
#include "db/compared_save.h"
#include "features/codebooks/data_interface_version.h"
#include "records/record.h"

// The practice's settings as the settings screen lists and edits them. Reading and writing single keys is in
// db/parameters.h, for every area.
namespace talvoran::settings {

struct SystemParameter {
    std::string key;
    std::string value;
    std::string data_type;
    std::string description;

    void describe(Fields& f) {
        f.field("key", key);
        f.field("value", value);
        f.field("dataType", data_type);
        f.field("description", description);
    }
};

struct UpdateSystemParameterInput {
    std::string key;
    std::string value;

    void describe(Fields& f) {
        f.record("UpdateSystemParameterInput");
        f.required("key", key);
        f.required("value", value);
    }
};

/// The version of the insurers' data interface for the batch files; made when missing.
using codebooks::ensure_vzp_dr_version;

std::vector<SystemParameter> get_system_parameters(Call& call);
/// `read` is the parameter as the station read it: a save refuses where the stored value is no longer that.
SystemParameter update_system_parameter(Call& call, const UpdateSystemParameterInput& input,
                                        const std::optional<UpdateSystemParameterInput>& read);

/// The field that the save compares, and keeps as stored where its station left it as read.
const std::vector<ComparedField>& parameter_compared_fields();

}  // namespace talvoran::settings
