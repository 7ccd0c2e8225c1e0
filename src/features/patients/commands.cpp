#include "features/patients/commands.h"

#include "features/patients/sample_patient.h"

namespace talvoran::patients {
namespace {

std::vector<PatientListRow> sample_patient(Call&) {
    return build_sample_patient();
}

}  // namespace

void add_commands(CommandTable& table) {
    table.add("build_sample_patient", sample_patient);
}

}  // namespace talvoran::patients
