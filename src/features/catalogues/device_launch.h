#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/call.h"
#include "records/record.h"

// Starting a device's control program with the selected patient's data on its command line.
namespace talvoran::catalogues {

struct LaunchMedicalDeviceInput {
    std::int64_t device_id = 0;
    std::string first_name;
    std::string last_name;
    std::string birth_number;
    std::string insurance_code;
    std::string diagnosis;

    void describe(Fields& f) {
        f.record("LaunchMedicalDeviceInput");
        f.required("deviceId", device_id);
        f.required("firstName", first_name);
        f.required("lastName", last_name);
        f.required("birthNumber", birth_number);
        f.required("insuranceCode", insurance_code);
        f.required("diagnosis", diagnosis);
    }
};

struct MedicalDeviceLaunchResult {
    std::string device_name;
    std::string command_line;
    std::string working_dir;
    std::string encoding;
    std::string message;

    void describe(Fields& f) {
        f.field("deviceName", device_name);
        f.field("commandLine", command_line);
        f.field("workingDir", working_dir);
        f.field("encoding", encoding);
        f.field("message", message);
    }
};

/// A device's command line as this workstation would start it, before the patient's values are filled in, and
/// whether a person here has confirmed it.
struct MedicalDeviceCommand {
    std::int64_t device_id = 0;
    std::string device_name;
    std::string program;
    std::string parameters;
    /// The template's words as the program gets them, each one argument.
    std::vector<std::string> arguments;
    std::string working_dir;
    bool confirmed = false;

    void describe(Fields& f) {
        f.field("deviceId", device_id);
        f.field("deviceName", device_name);
        f.field("program", program);
        f.field("parameters", parameters);
        f.field("arguments", arguments);
        f.field("workingDir", working_dir);
        f.field("confirmed", confirmed);
    }
};

/// A word of a parameter template: quotes group and are dropped, and a quoted word stays even when empty.
struct TemplateWord {
    std::string text;
    bool quoted = false;
};

/// What the placeholders of a parameter template stand for.
struct PatientValues {
    std::string first_name;
    std::string last_name;
    std::string birth_number;
    std::string birth_number_with_slash;
    std::string insurance_code;
    std::string diagnosis;
};

PatientValues patient_values_of(const LaunchMedicalDeviceInput& input);
/// The template with each placeholder replaced in turn, as the command line shows it.
std::string substitute_device_placeholders(std::string_view parameters, const PatientValues& values);
std::vector<TemplateWord> template_words(std::string_view parameters);
/// The program's arguments: the template's words, each filled in one pass so that a patient's text is never read as
/// a placeholder or split, and put into the device's code page.
std::vector<std::string> device_arguments(std::string_view parameters, const PatientValues& values,
                                          std::string_view code_page);
/// CP852 and CP1250 get one byte per character, "?" for all but the Czech and Slovak letters; anything else UTF-8.
std::string encode_text_for_code_page(std::string_view text, std::string_view code_page);

MedicalDeviceCommand get_medical_device_command(Call& call, std::int64_t device_id);
/// Confirms on this workstation the program and parameters that the person was shown, when the catalogue still
/// holds them.
bool confirm_medical_device_command(Call& call, std::int64_t device_id, const std::string& program,
                                    const std::string& parameters);
/// Starts only a command line that this workstation has confirmed.
MedicalDeviceLaunchResult launch_medical_device(Call& call, const LaunchMedicalDeviceInput& input);
std::optional<std::string> pick_medical_device_exe(Call& call, const std::optional<std::string>& initial_path);
std::optional<std::string> pick_medical_device_dir(Call& call, const std::optional<std::string>& initial_dir);

}  // namespace talvoran::catalogues
